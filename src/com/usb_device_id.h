#pragma once
// The USB ids in a Windows device id, as Windows names a device node: its
// instance id (USB\VID_0483&PID_5740\SERIAL, or for one interface of a
// composite device USB\VID_0483&PID_5740&MI_00\6&1A2B3C4D&0&0000) or one of
// its hardware ids (USB\VID_0483&PID_5740&REV_0200). Plain text work, the same
// on every system, so that the Linux build tests it too.
#include <optional>
#include <string>
#include <string_view>

struct UsbDeviceId {
    unsigned vid = 0;
    unsigned pid = 0;
    // The node is one interface (&MI_nn) of a composite device: the device
    // itself, with its serial number, is the node's parent.
    bool interface = false;
    // The device's serial number as the id carries it; empty for an
    // interface, and where Windows made the instance part up itself because
    // the device has no serial number (such a part holds '&').
    std::string serial;
};

// The ids in `id`, matched without regard to case; nothing when it is not a
// USB device id with a vendor and a product id.
std::optional<UsbDeviceId> usb_device_id(std::string_view id);
