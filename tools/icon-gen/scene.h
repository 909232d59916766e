#pragma once
// The window icon's picture: a yellow and grey surveying instrument with a
// carrying handle, display and keys, on a base with three foot screws, before
// a blurred blue background.
#include "raster.h"

#include <vector>

inline constexpr int scene_width = 148;
inline constexpr int scene_height = 128;

// Rows top to bottom, scene_width * scene_height pixels.
std::vector<Pixel8> scene_draw();
