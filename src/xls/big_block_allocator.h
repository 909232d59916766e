#pragma once
// An allocator for arrays that reach megabytes, such as a sheet's cells:
// blocks of 2 MB or more come from big_block_allocate.
#include "xls/big_blocks.h"

#include <cstddef>
#include <new>

template <typename T> struct big_block_allocator {
    using value_type = T;

    big_block_allocator() = default;
    template <typename U> big_block_allocator(const big_block_allocator<U> &) {}

    T *allocate(std::size_t n)
    {
        if (is_big(n))
            return static_cast<T *>(big_block_allocate(n * sizeof(T)));
        return static_cast<T *>(::operator new(n * sizeof(T)));
    }

    void deallocate(T *p, std::size_t n)
    {
        if (is_big(n))
            return big_block_free(p, n * sizeof(T));
        ::operator delete(p);
    }

    friend bool operator==(big_block_allocator, big_block_allocator) { return true; }

private:
    static constexpr std::size_t big = std::size_t{2} << 20;
    static bool is_big(std::size_t n) { return n * sizeof(T) >= big; }
};
