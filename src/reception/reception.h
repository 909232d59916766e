#pragma once
// The receive loop: polls the serial link on a thread of its own, cuts the
// bytes into lines, decodes them and has each appended to the text area.
// Bytes that come on a connection before the command was written on it are
// dropped: they are the rest of an earlier answer, not the one asked for.
// An unfinished last line is shown once the line has been quiet for the
// quiet time; bytes that come later on the same connection go on with it.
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
