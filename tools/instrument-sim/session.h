#pragma once

#include "answer.h"
#include "line.h"
#include "options.h"

#include <cstdio>

struct Logs {
    std::FILE *rx = nullptr;        // bytes received, may be null
    std::FILE *lf_times = nullptr;  // line feed write times, may be null
};

// Answers frames on `line` until the options say to stop. Gives the exit status.
int serve(const SimOptions &options, const Answer &answer, Line &line, const Logs &logs);
