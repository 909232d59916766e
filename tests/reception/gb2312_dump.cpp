// Writes what the decoder makes of every single byte and every byte pair,
// as UTF-16LE texts each after its length: run by the Linux and the Windows
// build, the two files must be the same byte for byte.
#include "com/gb2312.h"

#include <cstdint>
#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: gb2312-dump FILE\n", stderr);
        return 2;
    }
    std::FILE *out = std::fopen(argv[1], "wb");
    if (!out)
        return 1;
    auto put = [out](const std::string &bytes) {
        const QString text = gb2312_decode(bytes);
        const std::uint16_t length = std::uint16_t(text.size());
        std::fwrite(&length, sizeof length, 1, out);
        std::fwrite(text.utf16(), sizeof(char16_t), std::size_t(text.size()), out);
    };
    for (int a = 0; a < 256; ++a)
        put(std::string(1, char(a)));
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            put(std::string{char(a), char(b)});
    return std::fclose(out) == 0 ? 0 : 1;
}
