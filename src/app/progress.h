#pragma once
// How far a long command-line job has come, on standard error: on a terminal
// one line redrawn in place (a carriage return before each state), elsewhere
// (a file, a pipe, a log) a plain line every ten seconds, the first after ten
// seconds, so that a short job leaves no progress in a log and a long one
// does not flood it. Lines of their own (one per converted file, say) go
// above it. Words in the user's language. One job at a time, one thread.
#include <QString>
#include <QtGlobal>

#include <optional>

struct progress_state {
    qint64 lines = 0;
    qint64 bytes = 0;
    std::optional<qint64> total_bytes;  // when known, the time left is told, else the time taken
    double seconds = 0;                 // since the job began
};

// "12,345 lines, 1.3 MB, 10.8 kB/s, 2:00 left", or "..., 0:05" without a total.
QString progress_text(const progress_state &state);

// Starts a job's progress; `quiet` leaves out the progress and progress_line's
// lines until the next begin.
void progress_begin(bool quiet);
void progress_update(const progress_state &state);
// A line of its own, kept: the redrawn line makes way for it and comes back
// with the next update.
void progress_line(const QString &line);
// The same for what is no progress (a warning, a failure): written even when quiet.
void progress_message(const QString &line);
// The job is over: the redrawn line is taken away, for the caller's last word.
void progress_end();
