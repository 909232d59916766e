/*
 * Takes a Windows device id apart without copying it: the USB prefix is cut off, the part up to
 * the next backslash is walked field by field, and the rest is kept as the instance. Fields may
 * come in any order and unknown ones such as REV_0200 are passed over, but without four valid hex
 * digits for both vendor and product the result is nothing.
 */
#include "com/usb_device_id.h"

#include <cctype>

namespace {

// `prefix` must be written in capitals, since only `text` is raised before comparing.
bool starts_with_nocase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// Exactly four hex digits, as Windows writes a USB id.
std::optional<unsigned> four_hex_digits(std::string_view text)
{
    if (text.size() != 4)
        return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10;
        // For "0483" the value goes 0, 4, 72, 1155.
        value = value * 16 + unsigned(digit);
    }
    return value;
}

} // namespace

std::optional<UsbDeviceId> usb_device_id(std::string_view id)
{
    if (!starts_with_nocase(id, "USB\\"))
        return std::nullopt;
    id.remove_prefix(4);
    const std::size_t instance_start = id.find('\\');
    std::string_view fields = id.substr(0, instance_start);
    const std::string_view instance =
        instance_start == std::string_view::npos ? std::string_view() : id.substr(instance_start + 1);

    UsbDeviceId found;
    std::optional<unsigned> vid, pid;
    while (!fields.empty()) {
        const std::size_t end = fields.find('&');
        const std::string_view field = fields.substr(0, end);
        if (starts_with_nocase(field, "VID_"))
            vid = four_hex_digits(field.substr(4));
        else if (starts_with_nocase(field, "PID_"))
            pid = four_hex_digits(field.substr(4));
        else if (starts_with_nocase(field, "MI_"))
            found.interface = true;
        // The last field needs its own case: npos + 1 wraps to 0, which would start the same field
        // again and never end.
        fields = end == std::string_view::npos ? std::string_view() : fields.substr(end + 1);
    }
    if (!vid || !pid)
        return std::nullopt;
    found.vid = *vid;
    found.pid = *pid;
    if (!found.interface && instance.find('&') == std::string_view::npos)
        found.serial = std::string(instance);
    return found;
}
