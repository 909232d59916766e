#pragma once
// What the fuzz targets share: a check that stops the run on the input that
// broke it, and a reader of the fuzzer's bytes as small numbers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// libFuzzer takes an abort for a crash and keeps the input that caused it.
#define FUZZ_CHECK(condition, ...)                                                       \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            __VA_OPT__(std::fprintf(stderr, __VA_ARGS__); std::fputc('\n', stderr);)     \
            std::abort();                                                                \
        }                                                                                \
    } while (0)

// Takes the input from the front; gives zeros once it is used up, so that a
// short input still makes a whole case.
struct fuzz_bytes {
    const uint8_t *at;
    std::size_t left;

    bool empty() const { return left == 0; }
    uint8_t u8()
    {
        if (left == 0)
            return 0;
        --left;
        return *at++;
    }
    // Operands of | are evaluated in no set order: low part first, by hand.
    uint16_t u16()
    {
        const uint16_t low = u8();
        return uint16_t(low | u8() << 8);
    }
    uint32_t u32()
    {
        const uint32_t low = u16();
        return low | uint32_t(u16()) << 16;
    }
    uint64_t u64()
    {
        const uint64_t low = u32();
        return low | uint64_t(u32()) << 32;
    }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size);
