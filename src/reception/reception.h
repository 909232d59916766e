#pragma once
// The receive loop: polls the serial link on a thread of its own, keeps the
// answer's bytes (download_keep.h), cuts them into lines, decodes them and
// tells the GUI thread what happened on the line, in the order it happened.
// Only the connection a Read follows is told: bytes that came on it before
// the command was written on it are the rest of an earlier answer, dropped
// but told as bytes, which keep the line from being quiet. An unfinished last
// line is told once the line has been quiet for the quiet time; bytes that
// come later on the same connection go on with it.
#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

struct ReceptionEvent {
    enum class Kind {
        bytes,         // bytes came on the followed connection after the command
        early_bytes,   // bytes came before the command: the rest of an earlier answer, dropped
        line,          // `text`: a line from the instrument, or a piece of one too long to wait for its end
        rest_of_line,  // `text`: goes on with the unfinished line told last
        quiet,         // no byte for the quiet time and nothing held back: an answer, if any, is over
        lost,          // the port failed
        not_kept,      // the download could not be kept in the folder `text`
    };
    Kind kind;
    QString text = {};
};

// GUI thread, before start_thread: `wake` (called from the receive thread,
// nullptr: none) rings the GUI thread when events come after it took the
// last ones.
void reception_use_wakeup(void (*wake)());

// GUI thread, at Read once the port is open and before the command goes out:
// from now on the events of `connection` alone are told, and those of the
// one before that still wait are dropped; its bytes are kept under the name
// `read_at` gives. 0 follows none (Open).
void reception_follow(std::uint64_t connection, const QDateTime &read_at = {});

// GUI thread: moves up to `most` waiting events, oldest first, to the end of
// `out`. None waiting: the next event rings again.
void reception_take(std::vector<ReceptionEvent> &out, std::size_t most);

// Starts the thread "daemon_loop", which starts "figure_loop" running the
// receive loop, and returns at once.
void start_thread();

// Body of "daemon_loop": starts "figure_loop" and waits for it.
void daemon_thead();

// Body of "figure_loop": the receive loop; returns only once a stop is asked.
void read_datax();

// Asks the loop to stop, wakes it from its sleep and waits for both threads.
// Called when the event loop has returned, so that no thread outlives main().
void reception_stop();
