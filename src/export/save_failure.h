#pragma once
// Why Save wrote nothing, in English for standard error and in the window's
// language for the user, and the helpers that word it.
#include <QCoreApplication>
#include <QLocale>
#include <QString>

struct save_failure {
    QString english;
    QString shown;
    int line = 0;  // the text's line Save stopped at, counted from 1; 0 when no line is to blame
};

// `text` (marked for translation in the context "Save") with its arguments.
template <typename... Args> save_failure failure(const char *text, const Args &...args)
{
    if constexpr (sizeof...(Args) == 0)
        return {QString::fromUtf8(text), QCoreApplication::translate("Save", text)};
    else
        return {QString::fromUtf8(text).arg(args...), QCoreApplication::translate("Save", text).arg(args...)};
}

// Thousands separated, the same in every language: 65,536.
inline QString count(qsizetype n)
{
    QLocale grouped = QLocale::c();
    grouped.setNumberOptions(QLocale::DefaultNumberOptions);
    return grouped.toString(n);
}
