#pragma once

#include <string>

// The simulator's end of the serial line.
struct Line {
    int fd = -1;          // pty master, or the tty given
    int held_slave = -1;  // pty only: our own slave fd, see open_pty_line
};

bool open_pty_line(Line &line, std::string &slave_path, std::string &error);
bool open_tty_line(const std::string &path, Line &line, std::string &error);

// Waits, up to `wait_ms`, until the reader has taken every byte written.
void wait_until_read(const Line &line, long wait_ms);

// Hangs up: closes every fd of the line.
void hang_up(Line &line);
