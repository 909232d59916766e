#pragma once
// The serial link to the instrument: finds its USB serial port, opens it with
// the instrument's line settings, writes, hands out waiting bytes and closes.
// Every failure of the port stays inside: callers see 1/0, empty text or
// empty bytes, and what an open came to (`PortReport`) for the user to read.
// Safe to call from the GUI thread and the receive loop at once.
#include <cstdint>
#include <string>
#include <vector>

struct PortAccess;

// Device name of the first listed port whose hardware id contains the tag, or
// empty text. Writes "The Serial port can't find!" when no port is listed at all.
std::string serial_ports_find();

// What an attempt to open the instrument's port came to.
enum class PortResult {
    not_found,  // no listed port has the instrument's ids
    refused,    // the system refused the user access to the port
    busy,       // another program holds the port
    failed,     // the open failed for another reason
    opened,
};

// How the user could get access to a refused port; empty where the system
// knows no remedy.
struct PortRemedy {
    bool udev_rule_installed = false;  // the package's rule, which gives the seat's user the port
    std::string group;                 // a group whose members may open the port
};

struct PortReport {
    PortResult result = PortResult::not_found;
    std::string device;        // the name it is opened by: /dev/ttyACM0, COM3
    std::string name;          // the short name users see: ttyACM0, COM3
    std::string product;       // the USB product and manufacturer strings, empty when
    std::string manufacturer;  // unknown: 0483:5740 is a generic id other devices share
    std::string serial;        // the USB serial number, empty when unknown
    int instruments = 0;       // listed ports with the instrument's ids
    std::string names;         // their short names, in the system's order: "ttyACM0, ttyACM1"
    bool newest = false;       // this port was taken as the one plugged in last (com_prefer_port)
    std::string reason;        // failed: the system's own words
    PortRemedy remedy;         // refused
};

// A listed port with the instrument's ids.
struct InstrumentPort {
    std::string device;  // as PortReport names them
    std::string name;
    std::string product;
    std::string manufacturer;
    std::string plug_mark = {};  // new each time the device is plugged in; empty when unknown
    std::string serial = {};     // the USB serial number, empty when unknown
};

// The ports listed now with the instrument's ids, in the system's order;
// false when the listing failed. Writes nothing.
bool com_instrument_ports(std::vector<InstrumentPort> &out);

// A serial port as the system lists it, with its USB ids.
struct ListedPort {
    std::string device;  // as PortReport names them
    std::string name;
    bool usb = false;
    unsigned vid = 0, pid = 0;  // of a USB port
    std::string serial;         // the USB serial number, empty when unknown
    std::string product;        // the USB strings, empty when unknown
    std::string manufacturer;
    std::string description;    // what the system calls a port that is not USB
    bool instrument = false;    // it has the instrument's ids
};

// Every serial port listed now, in the system's order; false when the
// listing failed. Writes nothing.
bool com_listed_ports(std::vector<ListedPort> &out);

// A mark of the system's list of serial ports that changes whenever a port
// comes or goes, far cheaper than com_instrument_ports; empty text where the
// system has none (then only the list tells).
std::string com_port_list_mark();

// What opening `port` would come to now: opened, refused, busy or failed, with
// the remedy as com_init gives it. Closes the port again at once; the port
// the link holds open and working counts as opened.
PortReport com_try_port(const InstrumentPort &port);

// com_init opens `device` when it is listed with the instrument's ids, and
// otherwise the first such port; empty text: always the first.
void com_prefer_port(const std::string &device);

// 1 when the port is open (opened now or already open), 0 otherwise. When
// `report` is given it receives what the attempt came to.
int com_init(PortReport *report = nullptr);

// Closes the port; nothing happens when it is not open.
void com_close();

// Sends the bytes in one write; on failure reconnects once and drops them.
void com_write(const std::string &sData);

// All bytes waiting now, possibly none; never waits for more. When
// `connection` is given it receives the number of the connection that the
// port handle belongs to: each successful open starts a new one, numbered
// from 1 (0 before the first open). When `after_write` is given it tells
// whether a write on that connection came before these bytes were taken.
// Bytes, number and mark are taken together.
std::string com_read(std::uint64_t *connection = nullptr, bool *after_write = nullptr);

// The number of the connection the port handle belongs to now, as com_read
// gives it: a Read that opened the port learns which bytes answer it.
std::uint64_t com_connection();

// True once the open port has failed under com_read (its device gone, its
// waiting bytes unreadable); false again after com_close or a new open.
// com_read goes on giving empty bytes all the same.
bool com_lost();

// Replaces the system's serial ports (tests); nullptr restores libserialport.
// Only while no other thread uses the link.
void com_use_port_access(const PortAccess *access);
