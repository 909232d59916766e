#include "com/port_permission.h"

#include <grp.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

namespace {

// The group through which the port's mode lets users in, if any: joining
// root's group, or a group the mode gives no access, would not help.
std::string group_with_access(const std::string &device)
{
    struct stat node {};
    if (stat(device.c_str(), &node) != 0 || node.st_gid == 0)
        return {};
    if ((node.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        return {};
    std::vector<char> buffer(16384);
    group entry{};
    group *found = nullptr;
    if (getgrgid_r(node.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->gr_name;
    return std::to_string(node.st_gid);
}

} // namespace

std::string port_permission_advice(const std::string &device, int os_error)
{
    if (os_error != EACCES && os_error != EPERM)
        return {};
    std::string line = "Cannot open " + device +
                       ": permission denied. The datamanage package's udev rule (" DATAMANAGE_UDEV_RULE
                       ") gives the user at the seat access once the instrument is plugged in again";
    if (const std::string group = group_with_access(device); !group.empty())
        line += "; or join the port's group: sudo usermod -aG " + group + " $USER, then log in again";
    return line + '.';
}
