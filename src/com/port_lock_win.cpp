#include "com/port_lock.h"

// Windows opens a COM port for one process only: the open itself is the lock.
int port_lock(sp_port *) { return 0; }
