#pragma once
// The scripted ports of tests/com, with the faults that need a hook inside
// a Read: the port a Read has just opened can already be gone, or refuse the
// frame, before the frame is written.
#include "com/fake_ports.h"  // tests/com

struct OpenFault {
    bool write_fails = false; // the frame is refused, the port stays
    bool vanishes = false;    // unplugged right after the open: nothing works, it is no longer listed
};

// The port access playing `system`; every handle opened from now on gets
// `fault` as it stands at the time of the open. GUI thread only.
const PortAccess &faulty_access(FakeSystem &system, const OpenFault &fault);

// Unplugs `port`: the system stops listing it, and every count, read and
// write on it fails, as on a handle whose device has gone.
void vanish(FakeSystem &system, FakePort &port);
