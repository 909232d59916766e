#include "app/port_watch.h"
#include "app/clock_timer.h"
#include "app/device_change.h"
#include "app/port_status.h"
#include "app/download.h"
#include "app/status_line.h"
#include "com/com.h"

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

// A virtual COM port does not always announce itself: a look a second is
// soon enough for a user who has just plugged the instrument in.
constexpr std::chrono::milliseconds look_every{1000};

// The watch's own, which goes when the watch stops or its owner goes.
QPointer<QObject> timer_owner;
ClockTimer timer = 0;
std::vector<InstrumentPort> listed;  // at the last look, in the system's order
// Ports plugged in while the program ran, still listed, the latest last.
std::vector<std::string> plugged_in;
bool looked = false;
// A download ran at a look: its own messages kept the line meanwhile, and
// the next look tells what changed, unless the download told it already.
bool download_seen = false;
void (*plug_in_listener)(const InstrumentPort &) = nullptr;

// The mark of the port list at the last look: while it stays, nothing came or went.
std::string list_mark;

bool has(const std::vector<InstrumentPort> &ports, const std::string &device)
{
    return std::any_of(ports.begin(), ports.end(), [&](const InstrumentPort &p) { return p.device == device; });
}

// The same device, not plugged in again since: between two looks a device
// may go and come back under its old name.
bool has_as_it_was(const std::vector<InstrumentPort> &ports, const InstrumentPort &port)
{
    return std::any_of(ports.begin(), ports.end(),
                       [&](const InstrumentPort &p) { return p.device == port.device && p.plug_mark == port.plug_mark; });
}

std::string names_of(const std::vector<InstrumentPort> &ports)
{
    std::string names;
    for (const InstrumentPort &port : ports)
        names += (names.empty() ? "" : ", ") + port.name;
    return names;
}

// The port Read takes: the one plugged in last, else the first listed.
const InstrumentPort *read_takes(const std::vector<InstrumentPort> &ports)
{
    for (const InstrumentPort &port : ports)
        if (!plugged_in.empty() && port.device == plugged_in.back())
            return &port;
    return ports.empty() ? nullptr : &ports.front();
}

void tell_plugged_in(const InstrumentPort &port, const std::vector<InstrumentPort> &ports)
{
    PortReport report = com_try_port(port);
    report.instruments = int(ports.size());
    report.names = names_of(ports);
    const bool openable = report.result == PortResult::opened;
    status_port_news(openable ? port_connected_text(report) : port_status_text(report), !openable,
                     port_status_tooltip(report));
    if (openable && plug_in_listener)
        plug_in_listener(port);
}

void tell_unplugged(const std::vector<InstrumentPort> &ports)
{
    const InstrumentPort *next = read_takes(ports);
    status_port_news(port_unplugged_text(names_of(ports), next ? next->name : std::string()), false, {});
}

// The timer's look: the whole list only when its mark changed, or where
// there is no mark.
void look_if_changed()
{
    if (!download_running() && !list_mark.empty() && com_port_list_mark() == list_mark)
        return;
    port_watch_look();
}

} // namespace

void port_watch_look()
{
    if (download_running()) {
        download_seen = true;
        return;
    }
    // Taken first: a port that comes while the list is read changes the next mark.
    std::string mark = com_port_list_mark();
    std::vector<InstrumentPort> now;
    if (!com_instrument_ports(now))
        return;
    list_mark = std::move(mark);
    const bool first = !looked;
    // The download's port went while lines came: "Connection lost" said it.
    const bool loss_told = download_seen && download_state() == DownloadState::lost;
    looked = true;
    download_seen = false;

    std::erase_if(plugged_in, [&](const std::string &device) { return !has(now, device); });
    const InstrumentPort *newest = nullptr;
    for (const InstrumentPort &port : now)
        if (!first && !has_as_it_was(listed, port)) {
            std::erase(plugged_in, port.device);
            plugged_in.push_back(port.device);
            newest = &port;
        }
    const bool gone = std::any_of(listed.begin(), listed.end(),
                                  [&](const InstrumentPort &port) { return !has_as_it_was(now, port); });
    listed = now;
    com_prefer_port(plugged_in.empty() ? std::string() : plugged_in.back());
    if (newest)
        tell_plugged_in(*newest, listed);
    else if (gone && !loss_told)
        tell_unplugged(listed);
}

void port_watch_start(QObject *owner)
{
    port_watch_stop();
    port_watch_look();
    timer_owner = new QObject(owner);
    timer = clock_timer(timer_owner, look_every, look_if_changed);
    clock_timer_start(timer);
    device_change_subscribe(timer_owner, port_watch_look);
}

void port_watch_stop()
{
    delete timer_owner;
    timer = 0;
    listed.clear();
    plugged_in.clear();
    looked = false;
    download_seen = false;
    list_mark.clear();
    com_prefer_port({});
}

void port_watch_use_plug_in_listener(void (*listener)(const InstrumentPort &)) { plug_in_listener = listener; }
