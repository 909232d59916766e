/*
 * Reads each thread's name from its comm file under /proc/self/task, leaving out a thread whose
 * file cannot be opened.
 */
#include "support/thread_names.h"

#include <QDir>
#include <QFile>

QStringList thread_names()
{
    QStringList names;
    for (const QString &task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    return names;
}
