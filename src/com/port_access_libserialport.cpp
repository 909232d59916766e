#include "app/standard_streams.h"
#include "com/port_access.h"
#include "com/port_permission.h"

#include <libserialport.h>

#include <cstdio>

namespace {

// libserialport's own port names are /dev/..., which is also what it opens by.
std::string usb_hwid(sp_port *port)
{
    int vid = 0, pid = 0;
    if (sp_get_port_usb_vid_pid(port, &vid, &pid) != SP_OK)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "USB VID:PID=%04X:%04X", vid & 0xFFFF, pid & 0xFFFF);
    std::string hwid = text;
    if (const char *serial = sp_get_port_usb_serial(port); serial && *serial)
        hwid += std::string(" SER=") + serial;
    return hwid;
}

std::string hwid_of(sp_port *port)
{
    if (sp_get_port_transport(port) == SP_TRANSPORT_USB) {
        std::string hwid = usb_hwid(port);
        if (!hwid.empty())
            return hwid;
    }
    const char *description = sp_get_port_description(port);
    return description ? description : "";
}

bool list(std::vector<PortListEntry> &out)
{
    sp_port **ports = nullptr;
    if (sp_list_ports(&ports) != SP_OK)
        return false;
    for (sp_port **p = ports; *p; ++p)
        out.push_back({sp_get_port_name(*p), hwid_of(*p)});
    sp_free_port_list(ports);
    return true;
}

bool configure(sp_port *port)
{
    // One sp_set_config call: setting the fields one by one fails on some
    // drivers depending on the order (7 bits before parity is refused).
    sp_port_config *config = nullptr;
    if (sp_new_config(&config) != SP_OK)
        return false;
    sp_set_config_baudrate(config, 119200);
    sp_set_config_bits(config, 7);
    sp_set_config_parity(config, SP_PARITY_ODD);
    sp_set_config_stopbits(config, 2);
    sp_set_config_flowcontrol(config, SP_FLOWCONTROL_NONE);
    // CDC-ACM devices stay silent until the host raises DTR.
    sp_set_config_dtr(config, SP_DTR_ON);
    sp_set_config_rts(config, SP_RTS_ON);
    const bool ok = sp_set_config(port, config) == SP_OK;
    sp_free_config(config);
    return ok;
}

void *open(const std::string &device)
{
    sp_port *port = nullptr;
    if (sp_get_port_by_name(device.c_str(), &port) != SP_OK)
        return nullptr;
    if (sp_open(port, SP_MODE_READ_WRITE) != SP_OK) {
        // Taken at once: freeing the port may change the system's error number.
        const int os_error = sp_last_error_code();
        sp_free_port(port);
        // The window can only say "Device not connected"; a refused port has a
        // remedy the user should learn of.
        if (const std::string advice = port_permission_advice(device, os_error); !advice.empty())
            write_standard_error(advice + '\n');
        return nullptr;
    }
    if (!configure(port)) {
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
    return sp_blocking_write(static_cast<sp_port *>(port), data, count, timeout_ms);
}

void close(void *port) { sp_close(static_cast<sp_port *>(port)); }

void release(void *port) { sp_free_port(static_cast<sp_port *>(port)); }

const PortAccess access{list, open, waiting, read, write, close, release};

} // namespace

const PortAccess &libserialport_access() { return access; }
