#pragma once
// Keeps every download: the bytes of each Read's answer, exactly as they
// arrive, go into a file of their own in the user's data folder, named by the
// local date and time of the Read ("2026-12-15 10.02.33.txt"; a second Read
// in the same second gets " (2)" and so on, no file is ever replaced).
// The file is made at the first byte of the answer, so a Read without an
// answer leaves nothing behind, and its bytes reach the disk within a second
// or so of their arrival. A folder or file that cannot be written costs one
// line on standard error and one status message, never the download.
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <string_view>

// Where the downloads are kept: the application's local data folder
// (QStandardPaths::AppLocalDataLocation) with "downloads" under it.
QString download_folder();

// GUI thread, at Read, once com_init has opened connection `connection` and
// before the command goes out: bytes that come on that connection are its
// answer, kept under the name `read_at` gives.
void download_keep_read(std::uint64_t connection, const QDateTime &read_at);

// GUI thread: the file the last announced Read's answer is kept in (empty
// while none is made, or when it could not be), and that Read's time.
struct kept_file {
    QString path;
    QDateTime read_at;
};
kept_file download_kept_file();

// Receive loop: `piece` came on `connection`. A connection that no Read
// announced is not kept.
void download_keep(std::uint64_t connection, std::string_view piece);

// Receive loop: a poll brought nothing. Writes out what waits for the disk
// when it is due, and closes the file once the port is on another connection.
void download_keep_idle(std::uint64_t connection);

// Receive loop, when the line has gone quiet or the port failed: whoever
// reads the kept file once the answer is over, or cut off, finds all of it.
void download_keep_flush();

// Receive loop, as it stops: the last bytes to the disk and the file closed.
void download_keep_close();

// A kept download as the window showed it when it came in: cut into lines and
// decoded as the receive loop does, and the unfinished rest, if any, after them.
QString received_text(std::string_view bytes);
