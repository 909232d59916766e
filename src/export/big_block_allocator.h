#pragma once
// An allocator for arrays that reach megabytes, such as a sheet's cells.
// Blocks of 2 MB or more are asked for as transparent huge pages where the
// system offers them: their first touch then costs one page fault per 2 MB
// instead of one per 4 KB, and on a virtual machine each fault costs about
// 16 us, which made up a fifth of a 65,536-row Save.
#include <cstddef>
#include <cstdlib>
#include <new>
#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

template <typename T> struct big_block_allocator {
    using value_type = T;

    big_block_allocator() = default;
    template <typename U> big_block_allocator(const big_block_allocator<U> &) {}

    T *allocate(std::size_t n)
    {
#ifdef MADV_HUGEPAGE
        if (is_big(n)) {
            const std::size_t bytes = whole_huge_pages(n);
            void *block = std::aligned_alloc(huge_page, bytes);
            if (!block)
                throw std::bad_alloc();
            madvise(block, bytes, MADV_HUGEPAGE); // only a hint: refused, the block serves as it is
            return static_cast<T *>(block);
        }
#endif
        return static_cast<T *>(::operator new(n * sizeof(T)));
    }

    void deallocate(T *p, std::size_t n)
    {
#ifdef MADV_HUGEPAGE
        if (is_big(n))
            return std::free(p);
#endif
        ::operator delete(p);
    }

    friend bool operator==(big_block_allocator, big_block_allocator) { return true; }

private:
    static constexpr std::size_t huge_page = std::size_t{2} << 20;
    static bool is_big(std::size_t n) { return n * sizeof(T) >= huge_page; }
    static std::size_t whole_huge_pages(std::size_t n) { return (n * sizeof(T) + huge_page - 1) / huge_page * huge_page; }
};
