#include "reception/download_keep.h"
#include "com/clock.h"
#include "com/standard_streams.h"
#include "com/instrument.h"
#include "com/system_error.h"
#include "reception/file_sync.h"
#include "reception/line_cutter.h"
#include "reception/reception_events.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Bytes wait at most this long for the disk. The loop looks at the port at
// least every 0.1 s, so nothing that arrived waits much more than a second.
constexpr auto flush_after = std::chrono::milliseconds(900);
// Enough for any number of Reads in one second, short of an endless search.
constexpr int most_names = 1000;

// Told by the GUI thread at Read, taken by the receive loop.
std::mutex announce_mutex;
std::uint64_t announced_connection = 0;
QString announced_path;  // folder and name without ".txt"
QDateTime announced_at;
QString made_path;  // the file made for the announced connection

// The receive loop's own.
std::uint64_t current_connection = 0;
bool decided = false;  // the current connection is kept in `file`, or not at all
std::unique_ptr<QFile> file;
bool dirty = false;
Clock::time_point dirty_since;

// `where` is the file or folder that failed, `folder` the one the user can
// do something about; `reason` is English.
void report_failure(const QString &where, const QString &folder, const QString &reason)
{
    write_standard_error(("download not kept: " + QDir::toNativeSeparators(where) + ": " + reason + '\n').toStdString());
    reception_tell(current_connection, {ReceptionEvent::Kind::not_kept, QDir::toNativeSeparators(folder)});
}

QString folder_of(const QString &path) { return QFileInfo(path).path(); }

void give_up(const QString &reason)
{
    report_failure(file->fileName(), folder_of(file->fileName()), system_error_in_english(reason));
    file.reset();
    dirty = false;
}

void flush_now()
{
    if (!file || !dirty)
        return;
    dirty = false;
    if (!file->flush() || !file_sync(file->handle()))
        give_up(file->errorString());
}

void close_file()
{
    flush_now();
    file.reset();
}

void switch_to(std::uint64_t connection)
{
    if (connection == current_connection)
        return;
    close_file();
    current_connection = connection;
    decided = false;
}

// A new file for the current connection, when a Read announced it.
void open_for_current()
{
    QString base;
    {
        std::lock_guard lock(announce_mutex);
        if (announced_connection != current_connection)
            return;
        base = announced_path;
    }
    const QString folder = QFileInfo(base).path();
    if (!QDir().mkpath(folder)) {
        report_failure(folder, folder, QStringLiteral("the folder cannot be made"));
        return;
    }
    auto opened = std::make_unique<QFile>();
    for (int n = 1; n <= most_names; ++n) {
        opened->setFileName(n == 1 ? base + QStringLiteral(".txt") : QStringLiteral("%1 (%2).txt").arg(base).arg(n));
        // NewOnly: an existing file is never opened, let alone emptied.
        if (opened->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            {
                std::lock_guard lock(announce_mutex);
                if (announced_connection == current_connection)
                    made_path = opened->fileName();
            }
            file = std::move(opened);
            return;
        }
        if (!opened->exists()) {
            report_failure(opened->fileName(), folder, system_error_in_english(opened->errorString()));
            return;
        }
    }
    report_failure(base, folder, QStringLiteral("every name is taken"));
}

void flush_when_due()
{
    if (dirty && clock_now() - dirty_since >= flush_after)
        flush_now();
}

} // namespace

QString download_folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/downloads");
}

void download_keep_read(std::uint64_t connection, const QDateTime &read_at)
{
    // No colons: the name must be valid on Windows too.
    const QString path = download_folder() + u'/' + read_at.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    std::lock_guard lock(announce_mutex);
    announced_connection = connection;
    announced_path = path;
    announced_at = read_at;
    made_path.clear();
}

kept_file download_kept_file()
{
    std::lock_guard lock(announce_mutex);
    return {made_path, announced_at};
}

void download_keep(std::uint64_t connection, std::string_view piece)
{
    switch_to(connection);
    if (piece.empty())
        return;
    if (!decided) {
        decided = true;
        open_for_current();
    }
    if (!file)
        return;
    if (file->write(piece.data(), qint64(piece.size())) != qint64(piece.size())) {
        give_up(file->errorString());
        return;
    }
    if (!dirty) {
        dirty = true;
        dirty_since = clock_now();
    }
    flush_when_due();
}

void download_keep_idle(std::uint64_t connection)
{
    switch_to(connection);
    flush_when_due();
}

void download_keep_flush() { flush_now(); }

void download_keep_close()
{
    close_file();
    current_connection = 0;
    decided = false;
}

QString received_text(std::string_view bytes)
{
    std::string rest;
    std::vector<std::string> lines;
    std::size_t overflows = 0;
    cut_lines(rest, bytes, lines, overflows);
    QString text;
    for (const std::string &line : lines)
        text += instrument_profile.decoder.decode(line);
    return text + instrument_profile.decoder.decode(rest);
}
