#include "xls/cfb_writer.h"

#include "xls/le_bytes.h"

#include <cstdint>

namespace {

constexpr uint32_t sector_size = 512;
constexpr uint32_t fat_entries_per_sector = sector_size / 4;
constexpr uint32_t header_difat_entries = 109;
// A DIFAT sector spends its last entry on the next DIFAT sector.
constexpr uint32_t difat_entries_per_sector = fat_entries_per_sector - 1;

constexpr uint32_t difsect = 0xFFFFFFFC;
constexpr uint32_t fatsect = 0xFFFFFFFD;
constexpr uint32_t endofchain = 0xFFFFFFFE;
constexpr uint32_t freesect = 0xFFFFFFFF;
constexpr uint32_t nostream = 0xFFFFFFFF;

uint32_t sectors_for(uint64_t count, uint32_t per_sector)
{
    return static_cast<uint32_t>((count + per_sector - 1) / per_sector);
}

struct layout {
    uint32_t stream_sectors;
    uint32_t directory_sector;
    uint32_t first_fat_sector;
    uint32_t fat_sectors;
    uint32_t first_difat_sector;
    uint32_t difat_sectors;
};

// The FAT must cover itself and the DIFAT sectors that list it, so their
// counts are found by growing them until they no longer change.
layout plan(uint64_t content_size)
{
    layout l{};
    l.stream_sectors = sectors_for(content_size, sector_size);
    l.directory_sector = l.stream_sectors;
    l.first_fat_sector = l.directory_sector + 1;
    uint32_t fat = 1, difat = 0;
    for (;;) {
        const uint64_t total = uint64_t{l.stream_sectors} + 1 + fat + difat;
        const uint32_t need_fat = sectors_for(total, fat_entries_per_sector);
        const uint32_t need_difat = need_fat > header_difat_entries
                                        ? sectors_for(need_fat - header_difat_entries, difat_entries_per_sector)
                                        : 0;
        if (need_fat == fat && need_difat == difat)
            break;
        fat = need_fat;
        difat = need_difat;
    }
    l.fat_sectors = fat;
    l.difat_sectors = difat;
    l.first_difat_sector = l.first_fat_sector + fat;
    return l;
}

void put_header(std::string &out, const layout &l)
{
    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    out.append(reinterpret_cast<const char *>(signature), sizeof signature);
    out.append(16, '\0'); // header CLSID
    put_u16(out, 0x003E); // minor version
    put_u16(out, 0x0003); // major version 3: 512-byte sectors
    put_u16(out, 0xFFFE); // byte order mark: little-endian
    put_u16(out, 9);      // sector shift: 2^9 = 512
    put_u16(out, 6);      // mini sector shift: 2^6 = 64
    out.append(6, '\0');
    put_u32(out, 0); // directory sector count: must be 0 in version 3
    put_u32(out, l.fat_sectors);
    put_u32(out, l.directory_sector);
    put_u32(out, 0);      // transaction signature
    put_u32(out, 4096);   // mini stream cutoff
    put_u32(out, endofchain); // no mini FAT
    put_u32(out, 0);
    put_u32(out, l.difat_sectors ? l.first_difat_sector : endofchain);
    put_u32(out, l.difat_sectors);
    for (uint32_t i = 0; i < header_difat_entries; ++i)
        put_u32(out, i < l.fat_sectors ? l.first_fat_sector + i : freesect);
}

void put_entry(std::string &out, std::u16string_view name, uint8_t type, uint32_t child, uint32_t start,
               uint64_t size)
{
    for (char16_t c : name)
        put_u16(out, c);
    out.append(64 - name.size() * 2, '\0'); // the terminator and the unused rest
    put_u16(out, name.empty() ? 0 : static_cast<uint16_t>((name.size() + 1) * 2));
    put_u8(out, type);
    put_u8(out, 1); // black: a tree of one node is a valid red-black tree
    put_u32(out, nostream); // left sibling
    put_u32(out, nostream); // right sibling
    put_u32(out, child);
    out.append(16 + 4 + 8 + 8, '\0'); // CLSID, state bits, creation and modification times
    put_u32(out, start);
    put_u32(out, static_cast<uint32_t>(size));
    put_u32(out, 0); // high half of the size: version 3 streams stay below 4 GB
}

void put_directory(std::string &out, std::u16string_view name, uint64_t size)
{
    constexpr uint8_t storage_root = 5, stream = 2, unused = 0;
    put_entry(out, u"Root Entry", storage_root, 1, endofchain, 0);
    put_entry(out, name, stream, nostream, 0, size);
    put_entry(out, u"", unused, nostream, 0, 0);
    put_entry(out, u"", unused, nostream, 0, 0);
}

void put_fat(std::string &out, const layout &l)
{
    for (uint32_t i = 0; i + 1 < l.stream_sectors; ++i)
        put_u32(out, i + 1);
    put_u32(out, endofchain); // the stream's last sector
    put_u32(out, endofchain); // the directory's only sector
    for (uint32_t i = 0; i < l.fat_sectors; ++i)
        put_u32(out, fatsect);
    for (uint32_t i = 0; i < l.difat_sectors; ++i)
        put_u32(out, difsect);
    const uint32_t used = l.stream_sectors + 1 + l.fat_sectors + l.difat_sectors;
    for (uint32_t i = used; i < l.fat_sectors * fat_entries_per_sector; ++i)
        put_u32(out, freesect);
}

// FAT sectors beyond the header's 109 are listed in a chain of DIFAT sectors.
void put_difat(std::string &out, const layout &l)
{
    uint32_t next_fat = header_difat_entries;
    for (uint32_t d = 0; d < l.difat_sectors; ++d) {
        for (uint32_t i = 0; i < difat_entries_per_sector; ++i, ++next_fat)
            put_u32(out, next_fat < l.fat_sectors ? l.first_fat_sector + next_fat : freesect);
        put_u32(out, d + 1 < l.difat_sectors ? l.first_difat_sector + d + 1 : endofchain);
    }
}

} // namespace

cfb_frame cfb_frame_one_stream(std::u16string_view name, uint64_t stream_size)
{
    const layout l = plan(stream_size);
    cfb_frame frame;
    put_header(frame.head, l);
    frame.tail.assign(std::size_t{l.stream_sectors} * sector_size - stream_size, '\0');
    put_directory(frame.tail, name, stream_size);
    put_fat(frame.tail, l);
    put_difat(frame.tail, l);
    return frame;
}
