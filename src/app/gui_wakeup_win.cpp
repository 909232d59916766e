/*
 * A ring sets a Windows event, and Qt's notifier then runs the handler in the GUI thread, again
 * and again until the event is cleared.
 */
#include "app/gui_wakeup.h"

#include <QPointer>
#include <QWinEventNotifier>

#include <windows.h>

namespace {
HANDLE wake_event = nullptr;  // manual reset: cleared by the GUI thread only
QPointer<QWinEventNotifier> notifier;
}

bool gui_wakeup_open(QObject *owner, void (*handler)())
{
    wake_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!wake_event)
        return false;
    notifier = new QWinEventNotifier(wake_event, owner);
    QObject::connect(notifier, &QWinEventNotifier::activated, owner, handler);
    return true;
}

void gui_wakeup_ring() { SetEvent(wake_event); }

void gui_wakeup_clear() { ResetEvent(wake_event); }

void gui_wakeup_close()
{
    // The notifier waits on the handle, so it goes before the handle closes.
    delete notifier;
    if (wake_event)
        CloseHandle(wake_event);
    wake_event = nullptr;
}
