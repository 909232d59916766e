#pragma once
// A scriptable stand-in for the system's serial ports.
#include "com/port_access.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct FakePort {
    std::string device;
    bool open = true;
    bool released = false;
    std::mutex incoming_lock;    // the receive loop reads from its own thread
    std::string incoming;        // bytes waiting to be read
    bool waiting_fails = false;
    bool read_fails = false;
    bool write_fails = false;
    std::vector<std::string> writes;  // one entry per write call
    int read_calls = 0;
    int close_calls = 0;

    void deliver(const std::string &bytes)
    {
        std::lock_guard lock(incoming_lock);
        incoming += bytes;
    }
};

struct FakeSystem {
    std::vector<PortListEntry> ports;
    bool listing_fails = false;
    std::vector<std::string> failing_devices;  // open fails for these, with open_failure
    PortOpenFailure open_failure{PortResult::failed, "Input/output error"};
    int list_calls = 0;
    int mark_calls = 0;  // looks at the mark
    std::string list_mark;  // what the port list's mark gives; empty: no mark
    std::vector<std::string> opened;           // every open attempt
    std::deque<std::unique_ptr<FakePort>> handles;

    FakePort *last() { return handles.empty() ? nullptr : handles.back().get(); }
};

// The port access that plays `system`; install it with com_use_port_access.
const PortAccess &fake_access(FakeSystem &system);
