#pragma once
// Keeps other programs off an open port, and learns whether one of them holds
// it already. Each system has its own file, chosen by CMake.
struct sp_port;

// 0 when the open `port` is now ours alone, or the system's error number
// (the one port_failure_kind reads) when another program holds it.
int port_lock(sp_port *port);
