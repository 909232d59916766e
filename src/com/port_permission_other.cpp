#include "com/port_permission.h"

// Systems without a known remedy say nothing beyond the window's message.
std::string port_permission_advice(const std::string &, int) { return {}; }
