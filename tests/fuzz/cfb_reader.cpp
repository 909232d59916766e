// The compound file container (version 3 or 4), read by the rules of the
// format: header, DIFAT, FAT, mini FAT, directory tree, then one stream.
#include "xls_reader.h"

#include <set>

namespace {

// Extracts one named stream from a compound file and checks the container's structure on the way.
// cfb_read_stream fills a `container` step by step: the header and FAT come first, since the
// directory, the mini FAT and larger streams are all found by following FAT chains. The directory
// then supplies the root entry, which locates the mini stream and the tree of names to search. The
// stream's size decides whether its bytes come from full sectors or from the mini stream. An empty
// returned string means success, any other is the error.
constexpr uint32_t freesect = 0xFFFFFFFF;
constexpr uint32_t endofchain = 0xFFFFFFFE;
constexpr uint32_t fatsect = 0xFFFFFFFD;
constexpr uint32_t difsect = 0xFFFFFFFC;
constexpr uint32_t maxregsect = 0xFFFFFFFA;
constexpr uint32_t nostream = 0xFFFFFFFF;

uint16_t u16(std::string_view b, std::size_t at)
{
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}
uint32_t u32(std::string_view b, std::size_t at) { return u16(b, at) | uint32_t(u16(b, at + 2)) << 16; }
uint64_t u64(std::string_view b, std::size_t at) { return u32(b, at) | uint64_t(u32(b, at + 4)) << 32; }

struct entry {
    std::u16string name;
    int type = 0;
    // Indexes into container::entries; `nostream` means no link. `left` and `right` join siblings,
    // while `child` leads to the contents of a storage.
    uint32_t left = nostream, right = nostream, child = nostream;
    uint32_t start = 0;
    uint64_t size = 0;
};

struct container {
    std::string_view file;
    std::size_t sector_size = 512;
    std::vector<uint32_t> fat;
    std::vector<uint32_t> minifat;
    std::vector<entry> entries;
    // The root entry's data, cut into 64-byte mini sectors that `minifat` chains together.
    std::string ministream;
    uint32_t cutoff = 4096;

    bool sector_inside(uint32_t n) const
    {
        // The header fills the first sector's space, so sector n spans (n + 1) to (n + 2) sector
        // sizes. With 512-byte sectors, sector 0 is bytes 512 to 1023 and needs a file of at least
        // 1024. The first test rejects the special markers.
        return n <= maxregsect && (std::size_t(n) + 2) * sector_size <= file.size();
    }
    // Call sector_inside first: substr throws when the start is past the end of the file and
    // returns a short piece when the sector is cut off.
    std::string_view sector(uint32_t n) const { return file.substr((std::size_t(n) + 1) * sector_size, sector_size); }
};

// The sectors of the chain from `start` in `table`; error when it leaves the
// table, loops or does not end with ENDOFCHAIN.
std::string chain(const std::vector<uint32_t> &table, uint32_t start, std::vector<uint32_t> &out)
{
    std::set<uint32_t> seen;
    // Each table entry holds the number of the next sector: with {2, ENDOFCHAIN, 1} a start of 0
    // yields 0, 2, 1. A start of ENDOFCHAIN gives an empty list without an error.
    for (uint32_t n = start; n != endofchain; n = table[n]) {
        if (n >= table.size())
            return "chain runs to sector " + std::to_string(n) + ", outside its table";
        // Without this check, a chain that returns to an earlier sector would never end.
        if (!seen.insert(n).second)
            return "chain loops at sector " + std::to_string(n);
        out.push_back(n);
    }
    return {};
}

std::string read_chain(const container &c, uint32_t start, uint64_t size, std::string &out)
{
    std::vector<uint32_t> sectors;
    if (size == 0)
        return start == endofchain || start == freesect ? std::string() : "empty stream with a start sector";
    if (auto e = chain(c.fat, start, sectors); !e.empty())
        return e;
    // The chain must have exactly the sectors the size calls for, rounded up: 1000 bytes in
    // 512-byte sectors need 2.
    if (sectors.size() != (size + c.sector_size - 1) / c.sector_size)
        return "chain of " + std::to_string(sectors.size()) + " sectors for " + std::to_string(size) + " bytes";
    for (uint32_t n : sectors) {
        if (!c.sector_inside(n))
            return "sector " + std::to_string(n) + " beyond the end of the file";
        out.append(c.sector(n));
    }
    // Whole sectors were appended, so the unused tail of the last one is cut here. This counts
    // from the start of `out`, which must therefore be empty on entry.
    out.resize(size);
    return {};
}

std::string read_mini_chain(const container &c, uint32_t start, uint64_t size, std::string &out)
{
    std::vector<uint32_t> sectors;
    if (auto e = chain(c.minifat, start, sectors); !e.empty())
        return "mini " + e;
    // Mini sectors are 64 bytes, so 65 bytes need two. A size of 0 needs none, which passes only
    // when the start is ENDOFCHAIN.
    if (sectors.size() != (size + 63) / 64)
        return "mini chain of wrong length";
    for (uint32_t n : sectors) {
        // The mini stream was cut to the root entry's exact size, so a mini sector that only
        // partly fits is refused as well.
        if ((std::size_t(n) + 1) * 64 > c.ministream.size())
            return "mini sector beyond the mini stream";
        out.append(c.ministream, std::size_t(n) * 64, 64);
    }
    out.resize(size);
    return {};
}

std::string read_header_and_fat(container &c)
{
    const std::string_view f = c.file;
    if (f.size() < 512 || f.substr(0, 8) != std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return "no compound file signature";
    const uint16_t major = u16(f, 0x1A);
    if (u16(f, 0x1C) != 0xFFFE)
        return "wrong byte order mark";
    if (!((major == 3 && u16(f, 0x1E) == 9) || (major == 4 && u16(f, 0x1E) == 12)))
        return "version and sector size do not match";
    if (u16(f, 0x20) != 6)
        return "mini sector shift is not 6";
    // The shift is 9 or 12 at this point, which gives sectors of 512 or 4096 bytes.
    c.sector_size = std::size_t(1) << u16(f, 0x1E);
    if (major == 3 && u32(f, 0x28) != 0)
        return "version 3 file counts directory sectors";
    c.cutoff = u32(f, 0x38);
    if (c.cutoff != 4096)
        return "mini stream cutoff is not 4096";
    if (f.size() < c.sector_size)
        return "file shorter than its header sector";

    const uint32_t fat_sectors = u32(f, 0x2C);
    std::vector<uint32_t> fat_list;
    // The header has room for 109 FAT sector numbers. Slots past the stated count must be free, so
    // the count and the list cannot disagree.
    for (uint32_t i = 0; i < 109; ++i) {
        const uint32_t n = u32(f, 0x4C + 4 * i);
        if (i < fat_sectors)
            fat_list.push_back(n);
        else if (n != freesect)
            return "DIFAT entry beyond the FAT sector count is used";
    }
    std::vector<uint32_t> difat_sectors;
    uint32_t next = u32(f, 0x44);
    const uint32_t difat_count = u32(f, 0x48);
    // The last four bytes of a DIFAT sector link to the next one, leaving 127 numbers in a
    // 512-byte sector. One such sector raises the limit from 109 to 236 FAT sectors.
    const std::size_t per_sector = c.sector_size / 4 - 1;
    for (uint32_t k = 0; k < difat_count; ++k) {
        if (!c.sector_inside(next))
            return "DIFAT sector outside the file";
        difat_sectors.push_back(next);
        const std::string_view s = c.sector(next);
        for (std::size_t i = 0; i < per_sector; ++i) {
            const uint32_t n = u32(s, 4 * i);
            if (fat_list.size() < fat_sectors)
                fat_list.push_back(n);
            else if (n != freesect)
                return "DIFAT entry beyond the FAT sector count is used";
        }
        next = u32(s, 4 * per_sector);
    }
    // Without DIFAT sectors the header's link may be either marker; after at least one, the last
    // link must be ENDOFCHAIN.
    if (difat_count > 0 ? next != endofchain : (next != endofchain && next != freesect))
        return "DIFAT chain does not end";
    if (fat_list.size() != fat_sectors)
        return "fewer FAT sectors listed than counted";
    // The sectors are joined in list order, because an entry's position in `fat` is the number of
    // the sector it describes.
    for (uint32_t n : fat_list) {
        if (!c.sector_inside(n))
            return "FAT sector outside the file";
        const std::string_view s = c.sector(n);
        for (std::size_t i = 0; i < c.sector_size / 4; ++i)
            c.fat.push_back(u32(s, 4 * i));
    }
    // FAT and DIFAT sectors must be marked as such in the FAT itself, which can be tested only
    // after the whole table is loaded.
    for (uint32_t n : fat_list)
        if (n >= c.fat.size() || c.fat[n] != fatsect)
            return "a FAT sector is not marked FATSECT";
    for (uint32_t n : difat_sectors)
        if (n >= c.fat.size() || c.fat[n] != difsect)
            return "a DIFAT sector is not marked DIFSECT";
    return {};
}

std::string read_directory(container &c)
{
    std::string dir;
    std::vector<uint32_t> sectors;
    if (auto e = chain(c.fat, u32(c.file, 0x30), sectors); !e.empty())
        return "directory " + e;
    for (uint32_t n : sectors) {
        if (!c.sector_inside(n))
            return "directory sector outside the file";
        dir.append(c.sector(n));
    }
    for (std::size_t at = 0; at + 128 <= dir.size(); at += 128) {
        entry e;
        const uint16_t name_bytes = u16(dir, at + 0x40);
        e.type = uint8_t(dir[at + 0x42]);
        if (e.type != 0) {
            // The length counts bytes and includes the closing zero unit: "Workbook" takes 18, and
            // the loop below copies its eight characters.
            if (name_bytes < 2 || name_bytes > 64 || name_bytes % 2 != 0 || u16(dir, at + name_bytes - 2) != 0)
                return "directory entry with a bad name length";
            for (std::size_t i = 0; i + 2 < name_bytes; i += 2)
                e.name += char16_t(u16(dir, at + i));
        }
        e.left = u32(dir, at + 0x44);
        e.right = u32(dir, at + 0x48);
        e.child = u32(dir, at + 0x4C);
        e.start = u32(dir, at + 0x74);
        e.size = u64(dir, at + 0x78);
        // Unused entries are stored too, because tree links refer to entries by position and
        // leaving one out would shift those after it.
        c.entries.push_back(e);
    }
    if (c.entries.empty() || c.entries[0].type != 5)
        return "first directory entry is not the root";
    if (c.sector_size == 512)
        for (const entry &e : c.entries)
            if (e.type != 0 && e.size >> 32)
                return "version 3 stream size above 32 bits";
    return {};
}

// Names order by length first, then by their upper-case code units.
int compare_names(const std::u16string &a, const std::u16string &b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Only a to z are folded to upper case; other characters compare by their code unit. Names of
    // different length were settled above, so "Z" sorts before "AA".
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char16_t x = a[i] >= u'a' && a[i] <= u'z' ? char16_t(a[i] - 32) : a[i];
        const char16_t y = b[i] >= u'a' && b[i] <= u'z' ? char16_t(b[i] - 32) : b[i];
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// In-order walk of one storage's children: readers look names up in this
// tree, so its order has to hold.
std::string walk(const container &c, uint32_t n, std::set<uint32_t> &seen, std::vector<uint32_t> &in_order)
{
    if (n == nostream)
        return {};
    if (n >= c.entries.size() || c.entries[n].type == 0)
        return "directory tree points at an unused entry";
    // `seen` is shared by the whole walk, so an entry reached by two paths is refused as well as a
    // true loop.
    if (!seen.insert(n).second)
        return "directory tree loops";
    if (auto e = walk(c, c.entries[n].left, seen, in_order); !e.empty())
        return e;
    // The last entry in the list is this one's predecessor in order. Equal names fail too, so
    // siblings cannot share a name, even when they differ only in the case of a to z.
    if (!in_order.empty() && compare_names(c.entries[in_order.back()].name, c.entries[n].name) >= 0)
        return "directory tree out of order";
    in_order.push_back(n);
    // Only sibling links are followed. The contents of a nested storage are not visited, so a
    // stream inside one is not found.
    return walk(c, c.entries[n].right, seen, in_order);
}

} // namespace

std::string cfb_read_stream(std::string_view file, std::u16string_view name, std::string &stream)
{
    container c;
    c.file = file;
    if (auto e = read_header_and_fat(c); !e.empty())
        return e;
    if (auto e = read_directory(c); !e.empty())
        return e;
    std::vector<uint32_t> minifat_sectors;
    // With no mini FAT sectors, both `minifat` and the mini stream stay empty, and a non-empty
    // stream below the cutoff then fails in read_mini_chain.
    if (u32(file, 0x40) > 0) {
        std::string raw;
        if (auto e = chain(c.fat, u32(file, 0x3C), minifat_sectors); !e.empty())
            return "mini FAT " + e;
        if (minifat_sectors.size() != u32(file, 0x40))
            return "mini FAT sector count differs from its chain";
        for (uint32_t n : minifat_sectors) {
            if (!c.sector_inside(n))
                return "mini FAT sector outside the file";
            for (std::size_t i = 0; i < c.sector_size / 4; ++i)
                c.minifat.push_back(u32(c.sector(n), 4 * i));
        }
        // The mini stream itself lies in ordinary sectors, with its start and size taken from the
        // root entry.
        if (auto e = read_chain(c, c.entries[0].start, c.entries[0].size, c.ministream); !e.empty())
            return "mini stream: " + e;
    }
    // Entry 0 is the root, marked as visited beforehand so that a link back to it counts as a
    // loop.
    std::set<uint32_t> seen{0};
    std::vector<uint32_t> children;
    if (auto e = walk(c, c.entries[0].child, seen, children); !e.empty())
        return e;
    for (uint32_t n : children) {
        const entry &e = c.entries[n];
        if (compare_names(e.name, std::u16string(name)) != 0)
            continue;
        if (e.type != 2)
            return "the entry is not a stream";
        // A stream of 4095 bytes is read from the mini stream, one of 4096 from full sectors.
        if (e.size < c.cutoff)
            return read_mini_chain(c, e.start, e.size, stream);
        return read_chain(c, e.start, e.size, stream);
    }
    return "no such stream";
}
