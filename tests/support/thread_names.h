#pragma once
// The names of this process's threads, as the system reports them.
#include <QStringList>

QStringList thread_names();
