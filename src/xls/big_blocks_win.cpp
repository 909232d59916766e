#include "xls/big_blocks.h"

#include <new>

// Windows gives large pages only to accounts holding the "lock pages in
// memory" right, which users do not have: plain memory it is.

void *big_block_allocate(std::size_t bytes) { return ::operator new(bytes); }

void big_block_free(void *block, std::size_t bytes) { ::operator delete(block, bytes); }
