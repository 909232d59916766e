#pragma once
// How Save shows texts on standard output, in UTF-8. Texts can be megabytes
// long: their bytes are gathered in a buffer of a piece's size and go out a
// piece at a time, converted straight into it.
#include <QStringView>

#include <cstddef>
#include <iosfwd>

struct echo_out {
    std::ostream &out;
    std::size_t used = 0;
    char bytes[65536];
};

// The text as it stands.
void echo_text(echo_out &echo, QStringView text);

// One item of a list, quoted: inside the quotes a carriage return is written
// \r, a tab \t, a backslash \\ and a quote \'; other control characters \xNN.
void echo_list_item(echo_out &echo, QStringView item);

// ASCII punctuation between the items.
void echo_ascii(echo_out &echo, const char *text);

// Hands on what is gathered, the line so far: the echo goes out line by line
// as it did when each line was written and flushed on its own.
void echo_flush(echo_out &echo);
