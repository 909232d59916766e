// Draws the window icon and writes it as an ICO file:
//   icon-gen <output.ico>
// The output is byte-for-byte the same on every run, so the committed
// assets/icon.ico can be checked against a fresh drawing.
#include "ico.h"
#include "scene.h"

#include <cstdio>
#include <fstream>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.ico>\n", argv[0]);
        return 2;
    }
    const std::vector<std::uint8_t> bytes =
        ico_encode(scene_draw(), scene_width, scene_height);
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
