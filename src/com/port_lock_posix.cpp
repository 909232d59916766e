#include "com/port_lock.h"

#include <libserialport.h>
#include <sys/file.h>

#include <cerrno>

// The same advisory lock terminal programs and Python's serial library take
// on a port they open exclusively; a port that is not a tty file takes none.
int port_lock(sp_port *port)
{
    int fd = -1;
    if (sp_get_port_handle(port, &fd) != SP_OK || fd < 0)
        return 0;
    return flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}
