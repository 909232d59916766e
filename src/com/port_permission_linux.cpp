/*
 * Sorts the error number of a failed open into refused, busy or failed, and for a refusal looks up
 * what would let the user in. The advice line asks port_failure_kind first and touches the file
 * system only for a refusal, through port_permission_remedy. That checks the rule folders and the
 * port's group independently, so both remedies, one or neither may come back. Nothing is cached:
 * each call looks at the disk again.
 */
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
    // The port is opened for reading and writing, so the group needs both bits: mode 0660 passes,
    // 0640 does not.
    if ((node.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        return {};
    std::vector<char> buffer(16384);
    group entry{};
    group *found = nullptr;
    if (getgrgid_r(node.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->gr_name;
    // Without a readable group entry the number stands in for the name, as in "20".
    return std::to_string(node.st_gid);
}

bool rule_installed(const std::vector<std::string> &folders)
{
    struct stat node {};
    for (const std::string &folder : folders)
        if (stat((folder + "/" DATAMANAGE_UDEV_RULE).c_str(), &node) == 0)
            return true;
    return false;
}

} // namespace

PortResult port_failure_kind(int os_error)
{
    switch (os_error) {
    case EACCES:
    case EPERM:
        return PortResult::refused;
    // A port opened for exclusive use (TIOCEXCL), or locked (flock) by another program.
    case EBUSY:
    case EWOULDBLOCK:
        return PortResult::busy;
    default:
        return PortResult::failed;
    }
}

const std::vector<std::string> udev_rule_folders{"/etc/udev/rules.d", "/run/udev/rules.d", "/lib/udev/rules.d",
                                                 "/usr/lib/udev/rules.d"};

PortRemedy port_permission_remedy(const std::string &device, const std::vector<std::string> &rule_folders)
{
    return {rule_installed(rule_folders), group_with_access(device)};
}

std::string port_permission_advice(const std::string &device, int os_error)
{
    if (port_failure_kind(os_error) != PortResult::refused)
        return {};
    const PortRemedy remedy = port_permission_remedy(device);
    std::string line = "Cannot open " + device + ": permission denied.";
    if (remedy.udev_rule_installed)
        line += " The datamanage package's udev rule (" DATAMANAGE_UDEV_RULE
                ") gives the user at the seat access once the instrument is plugged in again";
    // After the rule's sentence the group follows as "; or join"; alone it starts a new sentence
    // with " Join". The full stop comes last in each case.
    if (!remedy.group.empty())
        line += std::string(remedy.udev_rule_installed ? "; or join" : " Join") + " the port's group: sudo usermod -aG " +
                remedy.group + " $USER, then log in again";
    if (!remedy.udev_rule_installed && remedy.group.empty())
        line += " Ask the system's administrator for access to it";
    return line + '.';
}
