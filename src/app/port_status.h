#pragma once
// What Read's attempt on the instrument's port says on the status line: which
// failure, on which port, and the remedy; the tooltip says what does not fit.
#include "com/com.h"

#include <QString>

// One line for the status: the failure, or that the program waits on the port.
QString port_status_text(const PortReport &port);

// The rest, one item a line: the USB device's own name, the full remedy; or
// empty text.
QString port_status_tooltip(const PortReport &port);
