#pragma once
// Writes a picture as a one-image ICO file: 32-bit BGRA rows bottom-up, fully
// opaque, followed by an all-zero AND mask.
#include "raster.h"

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> ico_encode(const std::vector<Pixel8> &pixels, int width, int height);
