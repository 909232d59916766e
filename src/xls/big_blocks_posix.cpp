#include "xls/big_blocks.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

// Asked for as transparent huge pages: their first touch then costs one page
// fault per 2 MB instead of one per 4 KB, and on a virtual machine each fault
// costs about 16 us, which made up a fifth of a 65,536-row Save.

namespace {
constexpr std::size_t huge_page = std::size_t{2} << 20;
}

void *big_block_allocate(std::size_t bytes)
{
    const std::size_t whole = (bytes + huge_page - 1) / huge_page * huge_page;
    void *block = std::aligned_alloc(huge_page, whole);
    if (!block)
        throw std::bad_alloc();
    madvise(block, whole, MADV_HUGEPAGE); // only a hint: refused, the block serves as it is
    return block;
}

void big_block_free(void *block, std::size_t) { std::free(block); }
