#pragma once
// A serial port's USB ids and strings as the system itself records them, where
// that is surer than what the port library finds out on its own, and a cheap
// sign that the list of ports changed. Each system
// has its own file, chosen by CMake.
#include <map>
#include <string>

struct PortUsbDetails {
    unsigned vid = 0;
    unsigned pid = 0;
    std::string serial;        // empty when unknown
    std::string product;       // the device's own product string, empty when unknown
    std::string manufacturer;  // empty when unknown
};

// The USB serial ports the system knows now, by the name the port library
// lists them under (COM3). Empty where the port library reads the system's
// records itself.
std::map<std::string, PortUsbDetails> port_usb_details();

// A mark of the system's list of serial ports that changes whenever a port
// comes or goes, taken far faster than the list and its ids; empty text where
// listing the ports costs little anyway.
std::string port_list_mark();
