/*
 * Finds the instrument among the listed serial ports and holds the one connection to it.
 * com_init() lists the ports, picks one and opens it; com_write() and com_read() then use that
 * handle until com_close(). The handle, the lost flag and the preferred device are shared under
 * ser_lock, while the listing runs outside it. A failed read only sets the lost flag: the handle
 * still counts as open, and com_init() opens nothing new until it has been closed.
 */
#include "com/com.h"
#include "com/instrument.h"
#include "com/port_access.h"
#include "com/port_permission.h"
#include "com/standard_streams.h"

#include <mutex>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

// The link's one handle. `port` is null until the first successful open; a
// closed handle is kept (it names its port) until an open replaces it.
struct Handle {
    void *port = nullptr;
    bool open = false;
    // The number of the open that made this handle, counted from 1; 0 while there is no handle. It
    // stays after a close.
    std::uint64_t connection = 0;
    // Set by the first write that succeeds on this connection; a new open starts it at false
    // again.
    bool written = false;
    std::string device;
};

const PortAccess *system_ports = &libserialport_access();
Handle ser;
std::uint64_t connections_opened = 0;  // guarded by ser_lock
std::mutex ser_lock;
// Under ser_lock: the open handle failed in com_read.
bool lost = false;
// Under ser_lock: the port com_init takes when it is listed.
std::string preferred_device;

} // namespace

void com_use_port_access(const PortAccess *replacement)
{
    std::lock_guard lock(ser_lock);
    // The old handle must go back through the access that made it, so this comes before
    // system_ports changes.
    if (ser.port) {
        if (ser.open)
            system_ports->close(ser.port);
        system_ports->release(ser.port);
    }
    ser = {};
    lost = false;
    system_ports = replacement ? replacement : &libserialport_access();
}

namespace {

// The name after the folder: ttyACM0 for /dev/ttyACM0, COM3 as it is.
std::string short_name(const std::string &device)
{
    const std::size_t folder_end = device.find_last_of("/\\");
    return folder_end == std::string::npos ? device : device.substr(folder_end + 1);
}

bool is_instrument(const PortListEntry &port) { return port.hwid.find(DEVICE_HWID_TAG) != std::string::npos; }

// The serial number in a hwid of the form "USB VID:PID=0483:5740 SER=..." (port_access.h).
std::string usb_serial(const std::string &hwid)
{
    constexpr std::string_view serial_head = " SER=";
    const std::size_t serial = hwid.find(serial_head);
    return serial == std::string::npos ? std::string() : hwid.substr(serial + serial_head.size());
}

// The port com_init takes (the preferred one when listed, else the first
// listed with the instrument's ids), and how many there are.
PortReport find_instrument()
{
    PortReport report;
    std::vector<PortListEntry> ports;
    if (!system_ports->list(ports)) {
        write_standard_error("serial port listing failed\n");
        return report;
    }
    if (ports.empty()) {
        write_standard_output("The Serial port can't find!\n");
        return report;
    }
    std::string preferred;
    {
        std::lock_guard lock(ser_lock);
        preferred = preferred_device;
    }
    for (const PortListEntry &port : ports) {
        if (!is_instrument(port))
            continue;
        report.names += (report.instruments++ == 0 ? "" : ", ") + short_name(port.device);
        const bool is_preferred = !preferred.empty() && port.device == preferred;
        // The first instrument fills the report and a preferred one further on overwrites it,
        // while all are counted and named. With /dev/ttyACM0 and /dev/ttyACM1 listed and the
        // second preferred, names is "ttyACM0, ttyACM1" and device is /dev/ttyACM1.
        if (report.instruments == 1 || is_preferred) {
            report.device = port.device;
            report.name = short_name(port.device);
            report.product = port.product;
            report.manufacturer = port.manufacturer;
            report.serial = usb_serial(port.hwid);
            report.newest = is_preferred;
        }
    }
    return report;
}

} // namespace

std::string serial_ports_find() { return find_instrument().device; }

bool com_instrument_ports(std::vector<InstrumentPort> &out)
{
    std::vector<PortListEntry> ports;
    // False means the listing failed; true with nothing added means no instrument is listed.
    // Entries are appended to whatever `out` already holds.
    if (!system_ports->list(ports))
        return false;
    for (const PortListEntry &port : ports)
        if (is_instrument(port))
            out.push_back({port.device, short_name(port.device), port.product, port.manufacturer, port.plug_mark,
                           usb_serial(port.hwid)});
    return true;
}

namespace {

// The ids in a hwid of the form "USB VID:PID=0483:5740 SER=..." (port_access.h).
bool read_usb_hwid(const std::string &hwid, ListedPort &port)
{
    constexpr std::string_view head = "USB VID:PID=";
    // The 9 characters are two ids of four digits and the colon between them. In "0483:5740" the
    // colon is at offset 4 and the second id starts at 5, giving 0x0483 and 0x5740.
    if (hwid.size() < head.size() + 9 || hwid.compare(0, head.size(), head) != 0 || hwid[head.size() + 4] != ':')
        return false;
    try {
        port.vid = unsigned(std::stoul(hwid.substr(head.size(), 4), nullptr, 16));
        port.pid = unsigned(std::stoul(hwid.substr(head.size() + 5, 4), nullptr, 16));
    } catch (const std::exception &) {
        // stoul throws when a part does not start with a hexadecimal number; the port then counts
        // as one without USB ids.
        return false;
    }
    port.serial = usb_serial(hwid.substr(head.size() + 9));
    return true;
}

} // namespace

bool com_listed_ports(std::vector<ListedPort> &out)
{
    std::vector<PortListEntry> ports;
    if (!system_ports->list(ports))
        return false;
    for (const PortListEntry &entry : ports) {
        ListedPort port;
        port.device = entry.device;
        port.name = short_name(entry.device);
        port.usb = read_usb_hwid(entry.hwid, port);
        port.product = entry.product;
        port.manufacturer = entry.manufacturer;
        if (!port.usb)
            port.description = entry.hwid;
        port.instrument = is_instrument(entry);
        out.push_back(std::move(port));
    }
    return true;
}

std::string com_port_list_mark() { return system_ports->list_mark ? system_ports->list_mark() : std::string(); }

PortReport com_try_port(const InstrumentPort &port)
{
    PortReport report;
    report.device = port.device;
    report.name = port.name;
    report.product = port.product;
    report.manufacturer = port.manufacturer;
    report.serial = port.serial;
    report.result = PortResult::opened;
    {
        std::lock_guard lock(ser_lock);
        // The port held open and working is reported as opened without a second open beside the
        // live handle.
        if (ser.open && !lost && ser.device == port.device)
            return report;
    }
    PortOpenFailure failure;
    void *opened = system_ports->open(port.device, instrument_profile.line, failure);
    if (opened) {
        // The open was only a trial: the handle is given back at once and `ser` is not touched.
        system_ports->close(opened);
        system_ports->release(opened);
        return report;
    }
    report.result = failure.result;
    report.reason = failure.reason;
    if (failure.result == PortResult::refused)
        report.remedy = port_permission_remedy(port.device);
    return report;
}

void com_prefer_port(const std::string &device)
{
    std::lock_guard lock(ser_lock);
    preferred_device = device;
}

int com_init(PortReport *report)
{
    PortReport found = find_instrument();
    // Every return of com_init() goes through here. `found` is held by reference, so a reason or
    // remedy set before the call reaches the caller's report.
    const auto answer = [&](PortResult result) {
        found.result = result;
        if (report)
            *report = found;
        return result == PortResult::opened ? 1 : 0;
    };
    if (found.device.empty())
        return answer(PortResult::not_found);
    // Taken only now because find_instrument() locks ser_lock itself, and a std::mutex cannot be
    // locked twice by one thread.
    std::lock_guard lock(ser_lock);
    if (ser.open)
        return answer(PortResult::opened);
    PortOpenFailure failure;
    void *opened = system_ports->open(found.device, instrument_profile.line, failure);
    if (!opened) {
        found.reason = failure.reason;
        if (failure.result == PortResult::refused)
            found.remedy = port_permission_remedy(found.device);
        return answer(failure.result);
    }
    // The closed handle of the earlier connection is released only once the new open has
    // succeeded; a failed attempt leaves it in place.
    if (ser.port)
        system_ports->release(ser.port);
    ser = {opened, true, ++connections_opened, false, found.device};
    lost = false;
    return answer(PortResult::opened);
}

void com_close()
{
    std::lock_guard lock(ser_lock);
    if (ser.open) {
        system_ports->close(ser.port);
        // The port pointer stays, so that the next successful open can release it.
        ser.open = false;
    }
    lost = false;
}

void com_write(const std::string &sData)
{
    bool failed;
    {
        std::lock_guard lock(ser_lock);
        failed = !ser.open || system_ports->write(ser.port, sData.data(), int(sData.size())) < 0;
        ser.written = ser.written || !failed;
    }
    // Outside the lock, since com_init() takes it too. It opens a port only if none was open, and
    // the bytes are not sent again.
    if (failed)
        com_init();
}

std::string com_read(std::uint64_t *connection, bool *after_write)
{
    std::lock_guard lock(ser_lock);
    // Both are filled before any early return, so they are valid even when no bytes come back.
    if (connection)
        *connection = ser.connection;
    if (after_write)
        *after_write = ser.written;
    if (!ser.open)
        return {};
    const int count = system_ports->waiting(ser.port);
    // Zero means nothing is waiting and a negative count means failure. Both return an empty
    // string; com_lost() tells them apart.
    if (count <= 0) {
        if (count < 0)
            lost = true;
        return {};
    }
    std::string bytes(std::size_t(count), '\0');
    const int got = system_ports->read(ser.port, bytes.data(), count);
    if (got <= 0) {
        if (got < 0)
            lost = true;
        return {};
    }
    // A read may give fewer bytes than were waiting: with 12 asked for and 8 read, the string is
    // cut to 8.
    bytes.resize(std::size_t(got));
    return bytes;
}

std::uint64_t com_connection()
{
    std::lock_guard lock(ser_lock);
    return ser.connection;
}

bool com_lost()
{
    std::lock_guard lock(ser_lock);
    return lost;
}
