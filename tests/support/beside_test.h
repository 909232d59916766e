#pragma once
// The programs and scripts a test starts are compiled in relative to the test
// program's own folder, so that no absolute folder of this clone is in its
// flags: a clone elsewhere then finds the tests' objects in the compiler
// cache. An absolute path stays as it is.
#include <QCoreApplication>
#include <QDir>
#include <QString>

inline QString beside_test(const char *path)
{
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromUtf8(path)));
}
