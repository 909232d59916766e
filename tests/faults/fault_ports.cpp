/*
 * Stands between a caller and the scripted ports: faulty_access stores the played system, the
 * fault and the fake access in file-wide pointers, and the table it returns forwards to that fake
 * access. Opening alone differs, applying the fault to the new handle.
 */
#include "fault_ports.h"

#include <algorithm>

namespace {

FakeSystem *system_played = nullptr;
const OpenFault *planned = nullptr;
const PortAccess *fake = nullptr;

void *open_with_fault(const std::string &device, const SerialSettings &line, PortOpenFailure &failure)
{
    void *handle = fake->open(device, line, failure);
    // A vanished port refuses writes too, so write_fails matters only when vanishes is unset.
    if (handle && planned->vanishes)
        vanish(*system_played, *static_cast<FakePort *>(handle));
    else if (handle && planned->write_fails)
        static_cast<FakePort *>(handle)->write_fails = true;
    return handle;
}

bool list(std::vector<PortListEntry> &out) { return fake->list(out); }
int waiting(void *port) { return fake->waiting(port); }
int read(void *port, char *buffer, int count) { return fake->read(port, buffer, count); }
int write(void *port, const char *data, int count) { return fake->write(port, data, count); }
void close(void *port) { fake->close(port); }
void release(void *port) { fake->release(port); }

const PortAccess faulty{list, open_with_fault, waiting, read, write, close, release};

} // namespace

const PortAccess &faulty_access(FakeSystem &system, const OpenFault &fault)
{
    system_played = &system;
    // Kept by address: the fault must outlive its use, and changes to it reach the next open.
    planned = &fault;
    fake = &fake_access(system);
    return faulty;
}

void vanish(FakeSystem &system, FakePort &port)
{
    std::erase_if(system.ports, [&](const PortListEntry &entry) { return entry.device == port.device; });
    std::lock_guard lock(port.incoming_lock);
    port.waiting_fails = port.read_fails = port.write_fails = true;
}
