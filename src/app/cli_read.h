#pragma once
// `datamanage read`: the download the window's Read makes, without a window.
// It finds the instrument as Read does, listens before it asks, takes the
// answer until the line has been quiet for the quiet time, keeps it in the
// downloads folder as the window does, tells the lines the window would mark
// on standard error, and writes the text to a file by Save's rules, to
// standard output as it came (-o -), or, without -o, prints it.
#include <QString>
#include <QStringList>

#include <variant>

struct ReadOptions {
    QString out;     // -o: the file; "-": standard output; empty: the text printed
    QString format;  // xls, xlsx or csv; empty: by the file's extension
    QString port;    // --port: the instrument's port by its name (ttyACM0, COM3) or device
    bool quiet = false;
};

// The options of `datamanage read ARGUMENTS`, or what is wrong with them.
std::variant<ReadOptions, QString> read_options(const QStringList &arguments);

// An exit status of exit_codes.h.
int read_main(const QStringList &arguments);
