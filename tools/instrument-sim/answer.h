#pragma once

#include "options.h"

#include <cstddef>
#include <string>
#include <vector>

struct Answer {
    std::string bytes;
    std::vector<std::size_t> line_ends;  // offset just past each line feed
};

// Builds the answer that the options ask for. On failure gives false with a
// message in `error`.
bool build_answer(const SimOptions &options, Answer &answer, std::string &error);
