#include "app/command_when_quiet.h"
#include "app/status_line.h"
#include "com/com.h"
#include "com/protocol.h"
#include "reception/reception.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace {

// The receive loop looks at the port every 0.1 s at the most.
constexpr int look_ms = 100;

QPointer<QTimer> wait;
std::uint64_t waiting_connection = 0;
QElapsedTimer since_command;

bool quiet()
{
    const auto bytes_quiet = reception_quiet_time();
    if (bytes_quiet < ANSWER_OVER_AFTER)
        return false;
    // No byte since the last command: its answer may be about to start.
    const bool answered = since_command.isValid() && bytes_quiet.count() < since_command.elapsed();
    return !since_command.isValid() || answered || since_command.elapsed() >= ANSWER_STARTS_WITHIN.count();
}

void send_now()
{
    com_write_cmd(CMD_READ_RECORDS);
    since_command.start();
    status_command_sent();
}

void look()
{
    if (com_connection() != waiting_connection)
        wait->stop();
    else if (quiet()) {
        wait->stop();
        send_now();
    }
}

} // namespace

void command_when_quiet(QObject *owner, std::uint64_t connection)
{
    if (!wait) {
        // The first Read of this window: no command of its own went before.
        since_command.invalidate();
        wait = new QTimer(owner);
        wait->setInterval(look_ms);
        QObject::connect(wait, &QTimer::timeout, owner, look);
    }
    wait->stop();
    if (quiet()) {
        send_now();
        return;
    }
    waiting_connection = connection;
    status_earlier_answer();
    wait->start();
}

void command_wait_cancel()
{
    if (wait)
        wait->stop();
}
