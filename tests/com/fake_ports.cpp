/*
 * Plays the system's serial ports from the fields of a FakeSystem, which a test sets to choose
 * listings, failures and incoming bytes and reads afterwards to see what was asked. The handle
 * that open gives out is a FakePort pointer, which the later calls cast back. Incoming bytes are
 * guarded by a lock because another thread may read them.
 */
#include "fake_ports.h"

#include <algorithm>
#include <cstring>

namespace {

// Not owned, and dereferenced without a check, so fake_access has to come first.
FakeSystem *current = nullptr;

FakePort *port_of(void *p) { return static_cast<FakePort *>(p); }

bool list(std::vector<PortListEntry> &out)
{
    ++current->list_calls;
    if (current->listing_fails)
        return false;
    out = current->ports;
    return true;
}

void *open(const std::string &device, const SerialSettings &, PortOpenFailure &failure)
{
    current->opened.push_back(device);
    const auto &failing = current->failing_devices;
    if (std::find(failing.begin(), failing.end(), device) != failing.end()) {
        failure = current->open_failure;
        return nullptr;
    }
    // The system owns the port, so it can still be inspected after close and release.
    current->handles.push_back(std::make_unique<FakePort>());
    current->handles.back()->device = device;
    return current->handles.back().get();
}

int waiting(void *p)
{
    FakePort *port = port_of(p);
    std::lock_guard lock(port->incoming_lock);
    return port->waiting_fails || !port->open ? -1 : int(port->incoming.size());
}

int read(void *p, char *buffer, int count)
{
    FakePort *port = port_of(p);
    std::lock_guard lock(port->incoming_lock);
    ++port->read_calls;
    if (port->read_fails || !port->open)
        return -1;
    // Never waits: with 5 bytes queued and a count of 3 it gives 3 and keeps 2, and an empty queue
    // gives 0.
    const int n = std::min(count, int(port->incoming.size()));
    std::memcpy(buffer, port->incoming.data(), std::size_t(n));
    port->incoming.erase(0, std::size_t(n));
    return n;
}

int write(void *p, const char *data, int count)
{
    FakePort *port = port_of(p);
    if (port->write_fails || !port->open)
        return -1;
    port->writes.emplace_back(data, std::size_t(count));
    return count;
}

void close(void *p)
{
    ++port_of(p)->close_calls;
    port_of(p)->open = false;
}

void release(void *p) { port_of(p)->released = true; }

std::string list_mark()
{
    ++current->mark_calls;
    return current->list_mark;
}

const PortAccess fake{list, open, waiting, read, write, close, release, list_mark};

} // namespace

const PortAccess &fake_access(FakeSystem &system)
{
    current = &system;
    return fake;
}
