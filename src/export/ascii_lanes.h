#pragma once
// Eight UTF-16 code units at a time, for the long runs of ASCII that records
// are: the vector types that GCC and Clang share, which every target has
// (as two halves where it lacks the registers).
#include <bit>
#include <cstdint>
#include <cstring>

using eight_units = uint16_t __attribute__((vector_size(16)));

inline eight_units load_eight(const char16_t *at)
{
    eight_units units;
    std::memcpy(&units, at, sizeof units);
    return units;
}

// `count` units, fewer than eight, and `pad` in the lanes after them.
inline eight_units load_padded(const char16_t *at, std::size_t count, char16_t pad)
{
    eight_units units = {pad, pad, pad, pad, pad, pad, pad, pad};
    std::memcpy(&units, at, count * sizeof *at);
    return units;
}

// Whether any lane of a comparison's result holds.
template <typename Mask> bool any_lane(Mask mask)
{
    static_assert(sizeof mask == 16);
    uint64_t halves[2];
    std::memcpy(halves, &mask, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// How many lanes come before the first in which a comparison holds; eight
// when it holds in none. Lane 0 is the low end of the first half on the
// little-endian processors that the program is built for.
template <typename Mask> int first_lane(Mask mask)
{
    static_assert(sizeof mask == 16 && std::endian::native == std::endian::little);
    uint64_t halves[2];
    std::memcpy(halves, &mask, sizeof halves);
    if (halves[0])
        return std::countr_zero(halves[0]) / 16;
    if (halves[1])
        return 4 + std::countr_zero(halves[1]) / 16;
    return 8;
}

// The eight units, each below 0x100, as eight bytes at `out`.
inline void store_narrowed(char *out, eight_units units)
{
    using eight_bytes = uint8_t __attribute__((vector_size(8)));
    const eight_bytes bytes = __builtin_convertvector(units, eight_bytes);
    std::memcpy(out, &bytes, sizeof bytes);
}
