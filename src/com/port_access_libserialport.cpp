/*
 * Implements the link's port table on libserialport. Listing merges what the library reports for a
 * port with the system's own USB records, looked up by device name. Opening finds the port, opens
 * it, locks it and sets the line, and turns a failure at any step into a `PortOpenFailure`. The
 * `sp_port` then travels as an untyped handle that the other functions cast back. No state is kept
 * here: the caller owns the handle and must close it before releasing it.
 */
#include "com/standard_streams.h"
#include "com/port_access.h"
#include "com/port_ids.h"
#include "com/port_lock.h"
#include "com/port_permission.h"

#include <libserialport.h>

#include <cstdio>
#include <cstring>

namespace {

// The masks hold each id to four hex digits, so the text is 21 characters and fits the buffer. Ids
// 0x0483 and 0x5740 give "USB VID:PID=0483:5740", the form the instrument's tag is written in.
std::string usb_hwid(unsigned vid, unsigned pid, const char *serial)
{
    char text[32];
    std::snprintf(text, sizeof text, "USB VID:PID=%04X:%04X", vid & 0xFFFF, pid & 0xFFFF);
    std::string hwid = text;
    if (serial && *serial)
        hwid += std::string(" SER=") + serial;
    return hwid;
}

// A port that is not USB, or whose ids cannot be read, falls back to its description, which may be
// empty.
std::string hwid_of(sp_port *port)
{
    int vid = 0, pid = 0;
    if (sp_get_port_transport(port) == SP_TRANSPORT_USB && sp_get_port_usb_vid_pid(port, &vid, &pid) == SP_OK)
        return usb_hwid(unsigned(vid), unsigned(pid), sp_get_port_usb_serial(port));
    const char *description = sp_get_port_description(port);
    return description ? description : "";
}

std::string text_of(const char *text) { return text ? text : ""; }

// libserialport's port names are also what it opens by: /dev/ttyACM0, COM3.
bool list(std::vector<PortListEntry> &out)
{
    // Entries are appended to `out`. A machine without ports gives true and adds nothing; false
    // means only that the listing failed.
    sp_port **ports = nullptr;
    if (sp_list_ports(&ports) != SP_OK)
        return false;
    // The system's own records win; libserialport's ids only where they say nothing.
    const std::map<std::string, PortUsbDetails> system_details = port_usb_details();
    for (sp_port **p = ports; *p; ++p) {
        const bool usb = sp_get_port_transport(*p) == SP_TRANSPORT_USB;
        PortListEntry entry{sp_get_port_name(*p), hwid_of(*p), usb ? text_of(sp_get_port_usb_product(*p)) : "",
                            usb ? text_of(sp_get_port_usb_manufacturer(*p)) : ""};
        // Bus 1, address 7 gives "1:7".
        if (int bus = 0, address = 0; usb && sp_get_port_usb_bus_address(*p, &bus, &address) == SP_OK)
            entry.plug_mark = std::to_string(bus) + ':' + std::to_string(address);
        // The hardware id is rebuilt whole, so ids and serial number come from one source; the
        // strings are replaced only where the system has one.
        if (const auto known = system_details.find(entry.device); known != system_details.end()) {
            const PortUsbDetails &details = known->second;
            entry.hwid = usb_hwid(details.vid, details.pid, details.serial.c_str());
            for (auto [mine, system] : {std::pair{&entry.product, &details.product},
                                        std::pair{&entry.manufacturer, &details.manufacturer}})
                if (!system->empty())
                    *mine = *system;
        }
        out.push_back(std::move(entry));
    }
    // Frees the ports and their strings, which the entries have copied by now.
    sp_free_port_list(ports);
    return true;
}

sp_parity parity_of(SerialParity parity)
{
    switch (parity) {
    case SerialParity::odd:
        return SP_PARITY_ODD;
    case SerialParity::even:
        return SP_PARITY_EVEN;
    case SerialParity::none:
        break;
    }
    return SP_PARITY_NONE;
}

sp_flowcontrol flow_of(SerialFlow flow)
{
    switch (flow) {
    case SerialFlow::rts_cts:
        return SP_FLOWCONTROL_RTSCTS;
    case SerialFlow::xon_xoff:
        return SP_FLOWCONTROL_XONXOFF;
    case SerialFlow::none:
        break;
    }
    return SP_FLOWCONTROL_NONE;
}

bool configure(sp_port *port, const SerialSettings &line)
{
    // One sp_set_config call: setting the fields one by one fails on some
    // drivers depending on the order (7 bits before parity is refused).
    sp_port_config *config = nullptr;
    if (sp_new_config(&config) != SP_OK)
        return false;
    sp_set_config_baudrate(config, line.baud);
    sp_set_config_bits(config, line.data_bits);
    sp_set_config_parity(config, parity_of(line.parity));
    sp_set_config_stopbits(config, line.stop_bits);
    sp_set_config_flowcontrol(config, flow_of(line.flow));
    sp_set_config_dtr(config, line.dtr ? SP_DTR_ON : SP_DTR_OFF);
    sp_set_config_rts(config, line.rts ? SP_RTS_ON : SP_RTS_OFF);
    const bool ok = sp_set_config(port, config) == SP_OK;
    sp_free_config(config);
    return ok;
}

// The system's error number and words, taken at once: freeing the port may change them.
PortOpenFailure failure_of_last_call()
{
    // The message belongs to the library, so it is copied into the failure before being freed.
    char *message = sp_last_error_message();
    PortOpenFailure failure{port_failure_kind(sp_last_error_code()), message ? message : ""};
    sp_free_error_message(message);
    return failure;
}

// Each failing step undoes the ones before it, so nullptr leaves no port open and nothing to free.
void *open(const std::string &device, const SerialSettings &line, PortOpenFailure &failure)
{
    sp_port *port = nullptr;
    if (sp_get_port_by_name(device.c_str(), &port) != SP_OK) {
        failure = failure_of_last_call();
        return nullptr;
    }
    if (sp_open(port, SP_MODE_READ_WRITE) != SP_OK) {
        const int os_error = sp_last_error_code();
        failure = failure_of_last_call();
        sp_free_port(port);
        // Also for a user who started the program from a terminal, and for the log.
        if (const std::string advice = port_permission_advice(device, os_error); !advice.empty())
            write_standard_error(advice + '\n');
        return nullptr;
    }
    // Locking comes before configuring, so a port held by another program keeps its line settings.
    // The reason comes from the lock's own error number, not the library's last error.
    if (const int os_error = port_lock(port)) {
        failure = {port_failure_kind(os_error), std::strerror(os_error)};
        sp_close(port);
        sp_free_port(port);
        return nullptr;
    }
    if (!configure(port, line)) {
        failure = failure_of_last_call();
        // The port did open and lock, so whatever the error number suggests, this is neither
        // refused nor busy.
        failure.result = PortResult::failed;
        sp_close(port);
        sp_free_port(port);
        return nullptr;
    }
    return port;
}

int waiting(void *port) { return sp_input_waiting(static_cast<sp_port *>(port)); }

int read(void *port, char *buffer, int count)
{
    return sp_nonblocking_read(static_cast<sp_port *>(port), buffer, count);
}

int write(void *port, const char *data, int count)
{
    // Bounded, so that an instrument that stops reading cannot hang the window.
    constexpr unsigned timeout_ms = 1000;
    // On timeout the result is the count written so far, which may be below `count` but is not
    // negative. A timeout of 0 would wait without limit.
    return sp_blocking_write(static_cast<sp_port *>(port), data, count, timeout_ms);
}

void close(void *port) { sp_close(static_cast<sp_port *>(port)); }

void release(void *port) { sp_free_port(static_cast<sp_port *>(port)); }

// Filled by position, in the order of `PortAccess`. `close` and `release` have the same signature,
// so swapping them would still compile.
const PortAccess access{list, open, waiting, read, write, close, release, port_list_mark};

} // namespace

const PortAccess &libserialport_access() { return access; }
