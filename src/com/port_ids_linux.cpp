#include "com/port_ids.h"

// libserialport reads each port's ids and strings from sysfs, where the
// kernel keeps the device's own: there is nothing surer to add.
std::map<std::string, PortUsbDetails> port_usb_details() { return {}; }

// Listing reads a few sysfs entries per port: the list itself is cheap.
std::string port_list_mark() { return {}; }
