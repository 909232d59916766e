#include "com/port_ids.h"
#include "com/usb_device_id.h"

#include <windows.h>
#include <initguid.h>  // before the GUID headers: their keys are defined here
#include <cfgmgr32.h>
#include <devguid.h>
#include <devpkey.h>
#include <setupapi.h>

#include <optional>
#include <vector>

// Windows names every device node by an instance id that holds the USB ids,
// and keeps the port's name in the node's "Device Parameters". That is where
// Windows itself, and other serial libraries, take a port's ids from;
// libserialport instead asks the USB hubs one by one, which fails on many
// machines and then gives no ids or wrong ones.

namespace {

std::string utf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::optional<UsbDeviceId> usb_id_of(DEVINST node)
{
    wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
    if (CM_Get_Device_IDW(node, id, MAX_DEVICE_ID_LEN, 0) != CR_SUCCESS)
        return std::nullopt;
    return usb_device_id(utf8(id));
}

std::wstring port_name(HDEVINFO set, SP_DEVINFO_DATA &device)
{
    HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
    if (key == INVALID_HANDLE_VALUE)
        return {};
    wchar_t name[256] = {};
    DWORD size = sizeof name - sizeof(wchar_t);
    DWORD type = 0;
    const bool found = RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE *>(name), &size) ==
                           ERROR_SUCCESS &&
                       type == REG_SZ;
    RegCloseKey(key);
    return found ? name : L"";
}

// Most specific first, as Windows lists them.
std::vector<std::wstring> hardware_ids(HDEVINFO set, SP_DEVINFO_DATA &device)
{
    wchar_t list[2048] = {};
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_HARDWAREID, &type, reinterpret_cast<BYTE *>(list),
                                           sizeof list - 2 * sizeof(wchar_t), nullptr) ||
        type != REG_MULTI_SZ)
        return {};
    std::vector<std::wstring> ids;
    for (const wchar_t *id = list; *id; id += ids.back().size() + 1)
        ids.emplace_back(id);
    return ids;
}

// The product string the device itself reported, which Windows keeps; the
// manufacturer Windows shows is its driver's, not the device's.
std::string product_of(HDEVINFO set, SP_DEVINFO_DATA &device)
{
    wchar_t text[256] = {};
    DEVPROPTYPE type = 0;
    if (!SetupDiGetDevicePropertyW(set, &device, &DEVPKEY_Device_BusReportedDeviceDesc, &type,
                                   reinterpret_cast<BYTE *>(text), sizeof text - sizeof(wchar_t), nullptr, 0) ||
        type != DEVPROP_TYPE_STRING)
        return {};
    return utf8(text);
}

// A bus driver of its own (as for FTDI's chips) puts its node between the
// USB device and the port.
constexpr int ancestors_searched = 3;

std::optional<PortUsbDetails> details_of(HDEVINFO set, SP_DEVINFO_DATA &device)
{
    DEVINST node = device.DevInst;
    std::optional<UsbDeviceId> id = usb_id_of(node);
    for (const std::wstring &hardware_id : hardware_ids(set, device))
        if (!id)
            id = usb_device_id(utf8(hardware_id));
    for (int level = 0; !id && level < ancestors_searched && CM_Get_Parent(&node, node, 0) == CR_SUCCESS; ++level)
        id = usb_id_of(node);
    if (!id)
        return std::nullopt;
    // An interface's serial number is its composite device's, one level up.
    DEVINST parent = 0;
    if (id->serial.empty() && CM_Get_Parent(&parent, node, 0) == CR_SUCCESS)
        if (const std::optional<UsbDeviceId> device_id = usb_id_of(parent);
            device_id && device_id->vid == id->vid && device_id->pid == id->pid)
            id->serial = device_id->serial;
    return PortUsbDetails{id->vid, id->pid, id->serial, product_of(set, device), {}};
}

} // namespace

std::map<std::string, PortUsbDetails> port_usb_details()
{
    std::map<std::string, PortUsbDetails> found;
    // Some USB serial devices install as modems; every other class holds no ports.
    for (const GUID *device_class : {&GUID_DEVCLASS_PORTS, &GUID_DEVCLASS_MODEM}) {
        HDEVINFO set = SetupDiGetClassDevsW(device_class, nullptr, nullptr, DIGCF_PRESENT);
        if (set == INVALID_HANDLE_VALUE)
            continue;
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) {
            const std::wstring name = port_name(set, device);
            if (name.empty())
                continue;
            if (const std::optional<PortUsbDetails> details = details_of(set, device))
                found.emplace(utf8(name), *details);
        }
        SetupDiDestroyDeviceInfoList(set);
    }
    return found;
}

// The names in the system's list of serial ports, which libserialport lists
// from: a port's device comes and goes with its entry. Reading it takes about
// a millisecond, where listing the ports with their details takes libserialport
// tens of milliseconds a port.
std::string port_list_mark()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return "(no serial ports)";
    std::wstring mark;
    wchar_t name[256], data[256];
    for (DWORD i = 0;; ++i) {
        DWORD name_size = 256, data_size = sizeof data - sizeof(wchar_t), type = 0;
        const LSTATUS status =
            RegEnumValueW(key, i, name, &name_size, nullptr, &type, reinterpret_cast<BYTE *>(data), &data_size);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS)
            break;
        data[data_size / sizeof(wchar_t)] = 0;
        mark += std::wstring(name, name_size) + L'=' + data + L'\n';
    }
    RegCloseKey(key);
    return utf8(mark);
}
