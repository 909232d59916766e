/*
 * Turns Windows device broadcasts into delayed calls of a callback: a filter on the application
 * object sees native messages, picks out arrivals, removals and device-tree changes, and schedules
 * the callback on the owner, whose destruction ends the filter.
 */
#include "app/device_change.h"
#include "app/clock_timer.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <chrono>

#include <windows.h>
#include <dbt.h>

namespace {

// Windows broadcasts WM_DEVICECHANGE to every top-level window when a port
// comes or goes; its registry entries may follow a moment later.
constexpr std::chrono::milliseconds settle{300};

class DeviceChangeFilter : public QAbstractNativeEventFilter {
public:
    DeviceChangeFilter(QObject *owner, void (*look)()) : owner(owner), look(look) {}

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "windows_generic_MSG" || !owner)
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message != WM_DEVICECHANGE)
            return false;
        // Each matching message schedules its own call, so `look` must bear repeats.
        if (msg->wParam == DBT_DEVICEARRIVAL || msg->wParam == DBT_DEVICEREMOVECOMPLETE ||
            msg->wParam == DBT_DEVNODES_CHANGED)
            clock_single_shot(owner, settle, look);
        // False even after a match, so that Qt still handles the message.
        return false;
    }

    QPointer<QObject> owner;
    void (*look)();
};

} // namespace

void device_change_subscribe(QObject *owner, void (*look)())
{
    auto *filter = new DeviceChangeFilter(owner, look);
    QCoreApplication::instance()->installNativeEventFilter(filter);
    // The filter is no QObject and has no parent to delete it.
    QObject::connect(owner, &QObject::destroyed, [filter] {
        // The owner may outlive the application object; instance() is then null.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(filter);
        delete filter;
    });
}
