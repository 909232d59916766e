#pragma once
// Watches the ports with the instrument's ids while no download runs, so that
// the status line tells at once when the instrument is plugged in (and whether
// it may be opened) or unplugged, and Read takes the port plugged in last.
// GUI thread only.
class QObject;
struct InstrumentPort;

// Takes the ports listed now as the ones already there, then looks once a
// second, and whenever the system announces a device change; `owner` keeps
// the timer.
void port_watch_start(QObject *owner);

// One look at the listed ports now.
void port_watch_look();

// Looks no more; the next start begins afresh.
void port_watch_stop();

// Called when a port with the instrument's ids was plugged in and may be
// opened, after the status line has told it (nullptr: no one).
void port_watch_use_plug_in_listener(void (*listener)(const InstrumentPort &port));
