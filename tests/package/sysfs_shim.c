/* Preloaded into udevadm by udev-device.sh: udev refuses device folders that
 * are not on sysfs, and the fake USB device lives on a tmpfs, so a tmpfs is
 * reported as sysfs. Nothing else is changed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <linux/magic.h>
#include <sys/statfs.h>

static int as_sysfs(int result, __fsword_t *type)
{
    if (result == 0 && *type == TMPFS_MAGIC)
        *type = SYSFS_MAGIC;
    return result;
}

int fstatfs(int fd, struct statfs *info)
{
    int (*real)(int, struct statfs *) = (int (*)(int, struct statfs *))dlsym(RTLD_NEXT, "fstatfs");
    return as_sysfs(real(fd, info), &info->f_type);
}

int fstatfs64(int fd, struct statfs64 *info)
{
    int (*real)(int, struct statfs64 *) = (int (*)(int, struct statfs64 *))dlsym(RTLD_NEXT, "fstatfs64");
    return as_sysfs(real(fd, info), &info->f_type);
}
