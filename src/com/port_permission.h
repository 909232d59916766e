#pragma once
// Why the system refused to open a port, and what the user can do about a
// refusal of permission. Each system has its own file, chosen by CMake.
#include "com/com.h"

#include <string>
#include <vector>

// refused, busy or failed for the system's error number of a failed open, as
// the port library reports it.
PortResult port_failure_kind(int os_error);

// Where the system looks for udev rules; empty where there is no udev.
extern const std::vector<std::string> udev_rule_folders;

// The remedies that apply to `device`: the package's udev rule when one of
// `rule_folders` holds it, a group when the port's mode lets its members in.
PortRemedy port_permission_remedy(const std::string &device,
                                  const std::vector<std::string> &rule_folders = udev_rule_folders);

// One English line for standard error naming the device and the remedies, or
// empty text when `os_error` is not a refusal of permission.
std::string port_permission_advice(const std::string &device, int os_error);
