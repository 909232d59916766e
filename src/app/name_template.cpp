/*
 * Builds file names from a template and looks for a path that is still free. name_from_template
 * fills in the placeholders first and cleans the whole result with safe_file_name, so a serial
 * number with a slash in it is cleaned like typed text. free_file_path takes its name as given,
 * without cleaning it, and creates nothing. No state is kept between calls.
 */
#include "app/name_template.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr qsizetype longest_name = 200;
constexpr int most_names = 1000;

QString number_text(const std::optional<double> &number)
{
    // + 0.0 turns "-0" into "0".
    return number ? QString::number(*number + 0.0, 'f', 0) : QString();
}

// `known` separates a name that is no placeholder from one whose value is empty, such as {first}
// without records. The match is exact: {Date} is unknown and stays as typed.
QString placeholder_value(QStringView name, const name_values &values, bool &known)
{
    known = true;
    if (name == u"date")
        return values.at.toString(QStringLiteral("yyyy-MM-dd"));
    if (name == u"time")
        return values.at.toString(QStringLiteral("HH.mm.ss"));
    if (name == u"serial")
        return values.serial.isEmpty() ? QStringLiteral("unknown") : values.serial;
    if (name == u"first")
        return number_text(values.first);
    if (name == u"last")
        return number_text(values.last);
    if (name == u"count")
        return QString::number(values.count);
    known = false;
    return {};
}

bool refused_character(QChar c) { return c.unicode() < 0x20 || QStringView(u"<>:\"/\\|?*").contains(c); }

void chop_trailing_dots_and_spaces(QString &name)
{
    while (!name.isEmpty() && (name.back() == u'.' || name.back() == u' '))
        name.chop(1);
}

// Windows takes these as devices whatever follows the first dot, and with
// spaces before it.
bool reserved_stem(QStringView stem)
{
    while (stem.endsWith(u' '))
        stem.chop(1);
    static const QStringView plain[] = {u"CON", u"PRN", u"AUX", u"NUL"};
    if (std::any_of(std::begin(plain), std::end(plain),
                    [stem](QStringView r) { return stem.compare(r, Qt::CaseInsensitive) == 0; }))
        return true;
    // Keeps first(3) and stem[3] below within range.
    if (stem.size() != 4)
        return false;
    const QStringView kind = stem.first(3);
    const QChar digit = stem[3];
    return (kind.compare(u"COM", Qt::CaseInsensitive) == 0 || kind.compare(u"LPT", Qt::CaseInsensitive) == 0) &&
           ((digit >= u'0' && digit <= u'9') || digit == u'¹' || digit == u'²' || digit == u'³');
}

} // namespace

QString name_from_template(QStringView name_template, const name_values &values)
{
    QString name;
    qsizetype at = 0;
    while (at < name_template.size()) {
        const qsizetype open = name_template.indexOf(u'{', at);
        // Without a closing brace the rest is copied as typed. The search starts at the opening
        // brace, so {a{date} is one unknown name, a{date, and stays whole.
        const qsizetype close = open < 0 ? -1 : name_template.indexOf(u'}', open);
        if (close < 0) {
            name += name_template.sliced(at);
            break;
        }
        name += name_template.sliced(at, open - at);
        bool known;
        const QString value = placeholder_value(name_template.sliced(open + 1, close - open - 1), values, known);
        name += known ? value : name_template.sliced(open, close + 1 - open).toString();
        at = close + 1;
    }
    return safe_file_name(name);
}

QString safe_file_name(QStringView name)
{
    QString safe;
    safe.reserve(name.size());
    for (QChar c : name)
        safe += refused_character(c) ? QChar(u'_') : c;
    // Cuts to 199 units when the 200th begins a surrogate pair, which would otherwise be split.
    if (safe.size() > longest_name)
        safe.truncate(safe[longest_name - 1].isHighSurrogate() ? longest_name - 1 : longest_name);
    // Comes after the cut, which can leave a dot or space at the end, and before the device check,
    // so that "CON." is seen as CON.
    chop_trailing_dots_and_spaces(safe);
    const qsizetype dot = safe.indexOf(u'.');
    const qsizetype stem_end = dot < 0 ? safe.size() : dot;
    // The underscore goes before the first dot: con.txt becomes con_.txt. It is added after the
    // cut, so such a name can reach 201 units.
    if (reserved_stem(QStringView(safe).first(stem_end)))
        safe.insert(stem_end, u'_');
    return safe.isEmpty() ? QStringLiteral("_") : safe;
}

QString free_file_path(const QString &folder, const QString &name, const QString &extension)
{
    const QString ending = extension.isEmpty() ? QString() : u'.' + extension;
    const QDir dir(folder);
    for (int n = 1; n <= most_names; ++n) {
        // One arg call fills all three markers at once, so a %2 inside the name stays text.
        const QString path = dir.filePath(n == 1 ? name + ending : QStringLiteral("%1 (%2)%3").arg(name, QString::number(n), ending));
        const QFileInfo file(path);
        // A link that leads nowhere still holds its name.
        if (!file.exists() && !file.isSymLink())
            return path;
    }
    return {};
}
