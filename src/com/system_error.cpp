/*
 * Finds the English for a translated file error by translating each known Qt text afresh and
 * comparing; a reason that matches none goes to the platform's own lookup.
 */
#include "com/system_error.h"

#include <QCoreApplication>

namespace {

// The texts Qt's file classes translate, by context (Qt 6.4).
struct qt_text {
    const char *context, *text;
};
const qt_text qt_texts[] = {
    {"QIODevice", "Permission denied"},
    {"QIODevice", "Too many open files"},
    {"QIODevice", "No such file or directory"},
    {"QIODevice", "No space left on device"},
    {"QIODevice", "file to open is a directory"},
    {"QIODevice", "Unknown error"},
    {"QSaveFile", "Filename refers to a directory"},
};

} // namespace

QString system_error_in_english(const QString &reason)
{
    for (const qt_text &t : qt_texts) {
        // With no translation installed, translate returns the source text itself, so a reason
        // already in English matches too.
        if (reason == QCoreApplication::translate(t.context, t.text))
            return QString::fromLatin1(t.text);
    }
    return os_error_in_english(reason);
}
