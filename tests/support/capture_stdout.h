#pragma once
// Runs a function with the process's standard output (or standard error)
// sent to a file, and gives what it wrote.
#include <cstdio>
#include <string>
#include <unistd.h>

template <typename Fn> std::string capture_stream(std::FILE *stream, Fn &&fn)
{
    std::fflush(stream);
    std::FILE *sink = std::tmpfile();
    const int saved = dup(fileno(stream));
    dup2(fileno(sink), fileno(stream));
    fn();
    std::fflush(stream);
    dup2(saved, fileno(stream));
    close(saved);
    std::string text;
    std::rewind(sink);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, sink)) > 0;)
        text.append(buffer, n);
    std::fclose(sink);
    return text;
}

template <typename Fn> std::string capture_stdout(Fn &&fn) { return capture_stream(stdout, fn); }
template <typename Fn> std::string capture_stderr(Fn &&fn) { return capture_stream(stderr, fn); }
