#include "app/gui_wakeup.h"

#include <QPointer>
#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace {
int wake_fd = -1;
QPointer<QSocketNotifier> notifier;
}

bool gui_wakeup_open(QObject *owner, void (*handler)())
{
    wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_fd < 0)
        return false;
    notifier = new QSocketNotifier(wake_fd, QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, handler);
    return true;
}

void gui_wakeup_ring()
{
    const std::uint64_t one = 1;
    // Fails only when the counter is full, far beyond any number of wakes.
    [[maybe_unused]] const auto written = write(wake_fd, &one, sizeof one);
}

void gui_wakeup_clear()
{
    std::uint64_t count;
    // EAGAIN when nothing rang meanwhile: nothing to clear.
    [[maybe_unused]] const auto read_bytes = read(wake_fd, &count, sizeof count);
}

void gui_wakeup_close()
{
    delete notifier;
    if (wake_fd >= 0)
        close(wake_fd);
    wake_fd = -1;
}
