#include "xls/big_blocks.h"

#include <new>

// Plain memory, not transparent huge pages: on a machine whose memory a large
// program had just used, the kernel compacted memory to find each huge page
// while Save waited, and a CSV Save of 65,535 records took 16 ms at the median
// instead of 13; the page faults that huge pages save cost less than that.

void *big_block_allocate(std::size_t bytes) { return ::operator new(bytes); }

void big_block_free(void *block, std::size_t) { ::operator delete(block); }
