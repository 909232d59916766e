#include "com/com.h"
#include "app/standard_streams.h"
#include "com/port_access.h"

#include <mutex>
#include <vector>

namespace {

// The link's one handle. `port` is null until the first successful open; a
// closed handle is kept (it names its port) until an open replaces it.
struct Handle {
    void *port = nullptr;
    bool open = false;
    std::uint64_t connection = 0;
    bool written = false;
};

const PortAccess *access = &libserialport_access();
Handle ser;
std::uint64_t connections_opened = 0;  // guarded by ser_lock
std::mutex ser_lock;
// Under ser_lock: the open handle failed in com_read.
bool lost = false;

} // namespace

void com_use_port_access(const PortAccess *replacement)
{
    std::lock_guard lock(ser_lock);
    if (ser.port) {
        if (ser.open)
            access->close(ser.port);
        access->release(ser.port);
    }
    ser = {};
    lost = false;
    access = replacement ? replacement : &libserialport_access();
}

std::string serial_ports_find()
{
    std::vector<PortListEntry> ports;
    if (!access->list(ports)) {
        write_standard_error("serial port listing failed\n");
        return {};
    }
    if (ports.empty()) {
        write_standard_output("The Serial port can't find!\n");
        return {};
    }
    for (const PortListEntry &port : ports)
        if (port.hwid.find(DEVICE_HWID_TAG) != std::string::npos)
            return port.device;
    return {};
}

int com_init()
{
    const std::string device = serial_ports_find();
    if (device.empty())
        return 0;
    std::lock_guard lock(ser_lock);
    if (ser.open)
        return 1;
    void *opened = access->open(device);
    if (!opened)
        return 0;
    if (ser.port)
        access->release(ser.port);
    ser = {opened, true, ++connections_opened, false};
    lost = false;
    return 1;
}

void com_close()
{
    std::lock_guard lock(ser_lock);
    if (ser.open) {
        access->close(ser.port);
        ser.open = false;
    }
    lost = false;
}

void com_write(const std::string &sData)
{
    bool failed;
    {
        std::lock_guard lock(ser_lock);
        failed = !ser.open || access->write(ser.port, sData.data(), int(sData.size())) < 0;
        ser.written = ser.written || !failed;
    }
    if (failed)
        com_init();
}

std::string com_read(std::uint64_t *connection, bool *after_write)
{
    std::lock_guard lock(ser_lock);
    if (connection)
        *connection = ser.connection;
    if (after_write)
        *after_write = ser.written;
    if (!ser.open)
        return {};
    const int count = access->waiting(ser.port);
    if (count <= 0) {
        if (count < 0)
            lost = true;
        return {};
    }
    std::string bytes(std::size_t(count), '\0');
    const int got = access->read(ser.port, bytes.data(), count);
    if (got <= 0) {
        if (got < 0)
            lost = true;
        return {};
    }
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
