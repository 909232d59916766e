#pragma once
// How Save shows texts on standard output, in UTF-8. Texts can be megabytes
// long: they go out a piece at a time.
#include <QStringView>

#include <iosfwd>
#include <string>

// The text as it stands.
void echo_text(std::ostream &out, QStringView text);

// One item of a list, quoted: inside the quotes a carriage return is written
// \r, a tab \t, a backslash \\ and a quote \'; other control characters \xNN.
void append_list_item(std::string &buffer, QStringView item);

// Writes out and empties `buffer` once it holds a piece's worth, or always.
void write_echo(std::ostream &out, std::string &buffer, bool always = false);

// A list of the texts of `items`: ['a', 'b'].
template <typename Items> void echo_list(std::ostream &out, const Items &items)
{
    std::string buffer = "[";
    bool first = true;
    for (QStringView item : items) {
        if (!first)
            buffer += ", ";
        first = false;
        append_list_item(buffer, item);
        write_echo(out, buffer);
    }
    buffer += ']';
    write_echo(out, buffer, true);
}
