#pragma once
// Runs a function with the process's standard output sent to a file, and
// gives what it wrote.
#include <cstdio>
#include <string>
#include <unistd.h>

template <typename Fn> std::string capture_stdout(Fn &&fn)
{
    std::fflush(stdout);
    std::FILE *sink = std::tmpfile();
    const int saved = dup(fileno(stdout));
    dup2(fileno(sink), fileno(stdout));
    fn();
    std::fflush(stdout);
    dup2(saved, fileno(stdout));
    close(saved);
    std::string text;
    std::rewind(sink);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, sink)) > 0;)
        text.append(buffer, n);
    std::fclose(sink);
    return text;
}
