#include "ico.h"

namespace {

// Screen resolution that Windows' own tools stamp into icon headers (96 dpi).
constexpr std::uint32_t pixels_per_metre = 3779;

void put16(std::vector<std::uint8_t> &out, std::uint32_t v)
{
    out.push_back(v & 0xff);
    out.push_back((v >> 8) & 0xff);
}

void put32(std::vector<std::uint8_t> &out, std::uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> ico_encode(const std::vector<Pixel8> &pixels, int width, int height)
{
    constexpr std::uint32_t dir_size = 6, entry_size = 16, header_size = 40;
    const std::uint32_t colour_size = width * height * 4;
    const std::uint32_t mask_row = (width + 31) / 32 * 4;  // rows are padded to 32 bits
    const std::uint32_t image_size = header_size + colour_size + mask_row * height;

    std::vector<std::uint8_t> out;
    out.reserve(dir_size + entry_size + image_size);
    put16(out, 0);  // reserved
    put16(out, 1);  // type: icon
    put16(out, 1);  // image count

    out.push_back(width == 256 ? 0 : width);  // 256 is stored as 0
    out.push_back(height == 256 ? 0 : height);
    out.push_back(0);  // no palette
    out.push_back(0);  // reserved
    put16(out, 1);     // planes
    put16(out, 32);    // bits per pixel
    put32(out, image_size);
    put32(out, dir_size + entry_size);

    put32(out, header_size);
    put32(out, width);
    put32(out, height * 2);  // the colour picture and the mask, stacked
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);  // BI_RGB
    put32(out, colour_size);
    put32(out, pixels_per_metre);
    put32(out, pixels_per_metre);
    put32(out, 0);  // colours used
    put32(out, 0);  // colours important

    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const Pixel8 p = pixels[static_cast<std::size_t>(y) * width + x];
            out.insert(out.end(), {p.b, p.g, p.r, 0xff});
        }
    out.insert(out.end(), static_cast<std::size_t>(mask_row) * height, 0);
    return out;
}
