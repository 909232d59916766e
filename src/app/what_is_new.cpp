/*
 * Compares two downloads record by record and puts the outcome into words. what_is_new() indexes
 * the previous text's records by their first value, then walks the current text and counts each
 * record as added, same or changed. Both walks go through for_each_record(), so the same rule
 * decides on both sides what a record is. The two functions after it turn the counts, or one
 * changed line, into translated sentences.
 */
#include "app/what_is_new.h"

#include "export/save_failure.h"
#include "export/sheet_rows.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringTokenizer>

#include <algorithm>
#include <array>
#include <functional>

namespace {

struct record_seen {
    std::array<double, record_columns> values;
    // Points into the previous text, so what_is_new() copies it with toString() for anything it
    // returns.
    QStringView line;
};

// Each record line of `text` after the title line, with its line number.
void for_each_record(QStringView text, const std::function<void(int, QStringView, const line_cells &)> &take)
{
    int number = 0;
    for (QStringView line : QStringTokenizer{text, u'\n'}) {
        if (number > 0) {
            const line_cells cells = cells_of_line(line);
            if (cells.kind == line_cells::record)
                take(number, line, cells);
        }
        // Lines that are no records are counted too, so the number is the line's place in the
        // text.
        ++number;
    }
}

std::array<double, record_columns> values_of(const line_cells &cells)
{
    std::array<double, record_columns> values;
    std::copy(std::begin(cells.values), std::end(cells.values), values.begin());
    return values;
}

QString since_text(const QDateTime &since, const QLocale &locale)
{
    return locale.toString(since.toLocalTime(), QLocale::ShortFormat);
}

QString translated(const char *context, const char *text) { return QCoreApplication::translate(context, text); }

} // namespace

download_news what_is_new(QStringView previous_text, QStringView current_text)
{
    QHash<double, record_seen> previous;
    for_each_record(previous_text, [&](int, QStringView line, const line_cells &cells) {
        // + 0.0: -0 and 0 are one number, and one key.
        if (!previous.contains(cells.values[0] + 0.0))
            previous.insert(cells.values[0] + 0.0, {values_of(cells), line});
    });
    download_news news;
    for_each_record(current_text, [&](int number, QStringView, const line_cells &cells) {
        const auto known = previous.constFind(cells.values[0] + 0.0);
        if (known == previous.cend()) {
            ++news.added;
        } else if (known->values == values_of(cells)) {
            // Values are compared, not characters: a line written differently with equal values is
            // the same.
            ++news.same;
        } else {
            ++news.changed;
            QStringView before = known->line;
            // Lines are split at the line feed alone, so one ending in "\r\n" still has its
            // carriage return here.
            if (before.endsWith(u'\r'))
                before.chop(1);
            news.changed_lines.push_back({number, before.toString()});
        }
    });
    return news;
}

QString news_status(const download_news &news, const QDateTime &since, const QLocale &locale)
{
    const QString when = since_text(since, locale);
    if (news.added == 0 && news.changed == 0)
        return translated("Status", QT_TRANSLATE_NOOP("Status", " — nothing new since %1")).arg(when);
    if (news.changed == 0)
        return translated("Status", QT_TRANSLATE_NOOP("Status", " — %1 new since %2")).arg(count(news.added), when);
    if (news.added == 0)
        return translated("Status", QT_TRANSLATE_NOOP("Status", " — %1 changed since %2")).arg(count(news.changed), when);
    return translated("Status", QT_TRANSLATE_NOOP("Status", " — %1 new, %2 changed since %3"))
        .arg(count(news.added), count(news.changed), when);
}

QString changed_reason(const changed_record &changed, const QDateTime &since, const QLocale &locale)
{
    // Both arguments go into one arg() call, which replaces in a single pass: a "%1" inside the
    // old line stays as it is.
    return translated("Checks", QT_TRANSLATE_NOOP("Checks", "Changed since the download of %1: it was %2"))
        .arg(since_text(since, locale), changed.before);
}
