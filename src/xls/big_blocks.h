#pragma once
// Memory for arrays of megabytes, such as a sheet's cells, in the form the
// system serves best for them.
#include <cstddef>

// At least `bytes` bytes; throws std::bad_alloc when there are none.
void *big_block_allocate(std::size_t bytes);
void big_block_free(void *block, std::size_t bytes);
