#pragma once
// File names made from a template, and names that never replace a file.
// The placeholders, written as here:
//   {date}    the download's date, 2026-01-02
//   {time}    its time, 14.02.33 (no colons: Windows refuses them in names)
//   {serial}  the instrument's USB serial number; "unknown" when the system
//             knows none, so that the name's other parts keep their places
//   {first}   the first record's number, {last} the last one's, in the order
//             of the text; empty when there is no record
//   {count}   the number of records
// Anything else in braces stays as typed, so a mistyped placeholder shows
// in the name instead of vanishing. Every name is made one that Windows
// accepts too, since files travel between the systems.
#include <QDateTime>
#include <QString>

#include <optional>

inline constexpr QStringView default_name_template = u"{date}_{time}_{serial}";

struct name_values {
    QDateTime at;
    QString serial;  // empty when unknown
    std::optional<double> first, last;
    qsizetype count = 0;
};

// The template with its placeholders filled in, as a safe_file_name.
QString name_from_template(QStringView name_template, const name_values &values);

// `name` as a name that Windows and Linux both accept: the characters Windows
// refuses (<>:"/\|?* and control characters) become '_', trailing dots and
// spaces go, a reserved device name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, also
// with an extension after it) gets '_' after it, and a name longer than 200
// code units is cut, which leaves room for a counter and an extension. An
// empty result is "_".
QString safe_file_name(QStringView name);

// The path in `folder` of `name` with `extension` (without its dot; empty for
// none) that no file has yet: "name.xls", then "name (2).xls", "name (3).xls"
// and so on. Empty when a thousand are taken. Free when asked: a file made in
// between by someone else is the writer's to refuse.
QString free_file_path(const QString &folder, const QString &name, const QString &extension);
