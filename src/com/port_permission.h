#pragma once
// What to tell the user when the system refuses the instrument's port for
// lack of permission. Each system has its own file, chosen by CMake.
#include <string>

// One line for standard error naming the device and how to get access to it,
// or empty text when `os_error` (the system's error number, as the port
// library reports it) is not a refusal of permission.
std::string port_permission_advice(const std::string &device, int os_error);
