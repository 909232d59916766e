#pragma once
// The window icon: an ICO file (148 x 128, 32 bits, one image), carried in the
// program as Base64 text so the window can take it from memory. The text is
// generated at build time from assets/icon.ico; tools/icon-gen draws that file.
#include <cstddef>
#include <string_view>

// Standard Base64 alphabet, padded with '=', no line breaks; null-terminated.
extern const char img[];
// Characters in img, not counting the terminating null.
extern const std::size_t img_length;

inline std::string_view icon_base64()
{
    return {img, img_length};
}
