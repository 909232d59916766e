#include "com/port_permission.h"

#include <windows.h>

// Windows opens a COM port for one process only and says "access denied" to
// every other: on a port no program holds it is practically never a matter
// of rights, so both answers mean another program has it.
PortResult port_failure_kind(int os_error)
{
    if (os_error == ERROR_ACCESS_DENIED || os_error == ERROR_SHARING_VIOLATION)
        return PortResult::busy;
    return PortResult::failed;
}

const std::vector<std::string> udev_rule_folders;

PortRemedy port_permission_remedy(const std::string &, const std::vector<std::string> &) { return {}; }

// Windows knows no refusal with a remedy of ours: the window's status is all.
std::string port_permission_advice(const std::string &, int) { return {}; }
