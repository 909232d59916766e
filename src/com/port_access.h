#pragma once
// What the serial link needs of the system's serial ports, as a table of plain
// functions: the real table sits on libserialport, and tests install their own
// to play ports that do not exist on the machine.
#include "com/com.h"
#include "com/serial_settings.h"

#include <string>
#include <vector>

struct PortListEntry {
    std::string device;        // the name the port is opened by
    std::string hwid;          // "USB VID:PID=0483:5740 SER=..." for a USB port
    std::string product = {};  // the USB strings, empty when unknown
    std::string manufacturer = {};
    // Where the device sits on its bus (the USB address): a device plugged
    // in again gets a new one, under the same port name. Empty when unknown.
    std::string plug_mark = {};
};

// Why an open failed: `result` is refused, busy or failed.
struct PortOpenFailure {
    PortResult result = PortResult::failed;
    std::string reason;  // the system's own words
};

struct PortAccess {
    // The ports the system lists at this moment, in its order. False when the
    // listing itself failed.
    bool (*list)(std::vector<PortListEntry> &out);
    // A new handle on `device`, open and set to `line`; nullptr when any of
    // that fails, and then `failure` says why.
    void *(*open)(const std::string &device, const SerialSettings &line, PortOpenFailure &failure);
    // Received bytes waiting, or a negative number when the port cannot tell.
    int (*waiting)(void *port);
    // Reads up to `count` waiting bytes without waiting for more; negative on failure.
    int (*read)(void *port, char *buffer, int count);
    // Writes all bytes; negative on a port or system error.
    int (*write)(void *port, const char *data, int count);
    // Closes the port; the handle stays valid but closed.
    void (*close)(void *port);
    // Frees a closed handle.
    void (*release)(void *port);
    // A mark of the listed ports, far cheaper to take than the list, that
    // changes whenever a port comes or goes; null or empty text where there
    // is none cheaper than the list itself.
    std::string (*list_mark)() = nullptr;
};

// The system's serial ports through libserialport.
const PortAccess &libserialport_access();
