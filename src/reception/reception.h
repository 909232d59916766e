#pragma once
// The receive loop: polls the serial link on a thread of its own, cuts the
// bytes into lines, decodes them and has each appended to the text area.
// Bytes that come on a connection before the command was written on it are
// dropped: they are the rest of an earlier answer, not the one asked for.
#include <chrono>

// Starts the thread "daemon_loop", which starts "figure_loop" running the
// receive loop, and returns at once.
void start_thread();

// Body of "daemon_loop": starts "figure_loop" and waits for it.
void daemon_thead();

// Body of "figure_loop": the receive loop; returns only once a stop is asked.
void read_datax();

// How long the line has been quiet: the time since the loop last took bytes
// from the port, whatever connection they came on; a large value when it has
// taken none yet. From any thread.
std::chrono::milliseconds reception_quiet_time();

// Asks the loop to stop, wakes it from its sleep and waits for both threads.
// Called when the event loop has returned, so that no thread outlives main().
void reception_stop();
