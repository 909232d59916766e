#!/usr/bin/env bash
# Runs `udevadm test` on a made-up USB serial device, with the system's udev
# rules and one more rule file, inside a private mount namespace: /sys, /dev
# and /run are tmpfs copies there, so nothing on the machine changes.
# Usage: udev-device.sh RULE-FILE SUBSYSTEM VID PID SYSFS-SHIM
#   SUBSYSTEM  tty (the port the program opens) or usb (the USB device itself)
#   SYSFS-SHIM sysfs_shim.c built as a shared library
# Root only. The rule file joins the system's rules under its own name, so it
# is read in the same order as when installed.
set -euo pipefail
if [[ ${1:-} != --inside ]]; then
  exec unshare --mount --propagation private -- bash "$0" --inside "$@"
fi
shift
rule=$1 subsystem=$2 vid=$3 pid=$4 shim=$5

mount -t tmpfs udev-test /sys
mount -t tmpfs udev-test /run
mount -t tmpfs udev-test /dev
mknod -m 666 /dev/null c 1 3
mkdir -p /run/udev/rules.d /sys/class/tty /sys/bus/usb
cp "$rule" /run/udev/rules.d/

# The files udev reads, as the kernel shows a CDC-ACM port: the USB device
# with its ids, its interface, and the tty below it.
usb=/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1
interface=$usb/1-1:1.0
tty=$interface/tty/ttyACM0
mkdir -p "$tty"
printf 'MAJOR=189\nMINOR=1\nDEVNAME=bus/usb/001/002\nDEVTYPE=usb_device\nPRODUCT=%x/%x/200\n' \
  "0x$vid" "0x$pid" >"$usb/uevent"
echo "$vid" >"$usb/idVendor"
echo "$pid" >"$usb/idProduct"
ln -s /sys/bus/usb "$usb/subsystem"
printf 'DEVTYPE=usb_interface\nINTERFACE=2/2/1\n' >"$interface/uevent"
echo 02 >"$interface/bInterfaceClass"
ln -s /sys/bus/usb "$interface/subsystem"
printf 'MAJOR=166\nMINOR=0\nDEVNAME=ttyACM0\n' >"$tty/uevent"
echo 166:0 >"$tty/dev"
ln -s /sys/class/tty "$tty/subsystem"

case $subsystem in
  tty) device=$tty ;;
  usb) device=$usb ;;
  *) echo "udev-device.sh: unknown subsystem $subsystem" >&2; exit 2 ;;
esac
LD_PRELOAD=$shim udevadm test --action=add "${device#/sys}" 2>&1
