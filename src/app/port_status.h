#pragma once
// What Read's attempt on the instrument's port says on the status line: which
// failure, on which port, and the remedy; the tooltip says what does not fit.
// And what the watching of the ports says when one comes or goes.
#include "com/com.h"

#include <QString>

// One line for the status: the failure, or that the program waits on the port.
QString port_status_text(const PortReport &port);

// A port with the instrument's ids has just been plugged in, and could be
// opened; with `instruments` and `names` of all such ports, which Read takes.
QString port_connected_text(const PortReport &port);

// A port with the instrument's ids has gone; `remaining` names the ports
// that are still listed ("ttyACM0, ttyACM1"), and `read_takes` the one Read takes.
QString port_unplugged_text(const std::string &remaining, const std::string &read_takes);

// The rest, one item a line: the USB device's own name, the full remedy; or
// empty text.
QString port_status_tooltip(const PortReport &port);
