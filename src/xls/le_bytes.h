#pragma once
// Little-endian appends and patches on a byte string: both file formats of the
// workbook (BIFF records and the compound file) are little-endian throughout.
#include <cstdint>
#include <cstring>
#include <string>

inline void put_u8(std::string &out, uint8_t v) { out.push_back(static_cast<char>(v)); }

inline void put_u16(std::string &out, uint16_t v)
{
    const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
    out.append(b, 2);
}

inline void put_u32(std::string &out, uint32_t v)
{
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    out.append(b, 4);
}

inline void put_f64(std::string &out, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    put_u32(out, static_cast<uint32_t>(bits));
    put_u32(out, static_cast<uint32_t>(bits >> 32));
}

// Stores into a buffer of the caller's, for records assembled before they are
// appended in one go.
inline void store_u16(char *at, uint16_t v)
{
    at[0] = static_cast<char>(v);
    at[1] = static_cast<char>(v >> 8);
}

inline void store_u32(char *at, uint32_t v)
{
    store_u16(at, static_cast<uint16_t>(v));
    store_u16(at + 2, static_cast<uint16_t>(v >> 16));
}

inline void store_f64(char *at, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    store_u32(at, static_cast<uint32_t>(bits));
    store_u32(at + 4, static_cast<uint32_t>(bits >> 32));
}

inline void patch_u16(std::string &out, std::size_t at, uint16_t v) { store_u16(&out[at], v); }

inline void patch_u32(std::string &out, std::size_t at, uint32_t v) { store_u32(&out[at], v); }
