/*
 * Works out which lines of a text deserve a look before Save and words the reasons. check_text
 * walks the text once, lets check_line judge each line on its own, and then adds the one fault
 * that needs memory of earlier lines, the repeated number. fault_reasons works from the stored
 * line_check alone, so field_count, bad_column and number must stay as check_line left them.
 */
#include "export/line_checks.h"

#include "export/save_failure.h"
#include "export/sheet_rows.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QStringList>
#include <QStringTokenizer>

line_check check_line(QStringView line, bool title_line)
{
    line_check check;
    if (title_line) {
        // Filled by titles_of_line, so the lengths are looked at only once it has returned true. A
        // title that is too long leaves bad_column at -1, which is how fault_reasons tells it from
        // a refused field.
        QStringView titles[record_columns];
        if (cells_of_line(line).kind == line_cells::record)
            check.faults |= record_as_title;
        else if (titles_of_line(line, titles) &&
                 std::any_of(std::begin(titles), std::end(titles),
                             [](QStringView title) { return title.size() > cell_text_limit; }))
            check.faults |= stops_save;
        // A record in the title line leaves number unset, so a later line with the same number
        // does not count as a repeat of it.
        return check;
    }
    if (line.contains(QChar::ReplacementCharacter))
        check.faults |= undecodable;
    const line_cells cells = cells_of_line(line);
    check.field_count = cells.field_count;
    switch (cells.kind) {
    case line_cells::record:
        check.number = cells.values[0];
        break;
    case line_cells::unreadable:
        check.faults |= stops_save;
        check.bad_column = cells.bad_column;
        break;
    case line_cells::no_row:
        if (!blank_line(line))
            check.faults |= gives_no_row;
        break;
    }
    return check;
}

std::vector<flagged_line> check_text(QStringView text)
{
    std::vector<flagged_line> flagged;
    // Keyed by value: two spellings that read as the same double are one number.
    QHash<double, int> first_line_of;
    int line_number = 0;
    for (QStringView line : QStringTokenizer{text, u'\n'}) {
        flagged_line checked{line_number, check_line(line, line_number == 0), -1};
        if (checked.check.number) {
            const auto known = first_line_of.constFind(*checked.check.number);
            if (known == first_line_of.cend()) {
                first_line_of.insert(*checked.check.number, line_number);
            } else {
                checked.check.faults |= repeated_number;
                checked.first_with_number = *known;
            }
        }
        if (checked.check.faults)
            flagged.push_back(checked);
        // Empty lines are tokens too and are counted, so the numbers match the lines of the text.
        ++line_number;
    }
    return flagged;
}

QString fault_reasons(const line_check &check, int first_with_number)
{
    const auto translated = [](const char *text) { return QCoreApplication::translate("Checks", text); };
    QStringList reasons;
    if (check.faults & record_as_title)
        reasons << translated(QT_TRANSLATE_NOOP("Checks", "A record in the title line: the text has no title line, so this "
                                                  "record would become the column titles"));
    if (check.faults & stops_save)
        reasons << (check.bad_column < 0
                        ? translated(QT_TRANSLATE_NOOP("Checks", "Save stops here: a title is longer than a cell holds"))
                        : translated(instrument_profile.columns[check.bad_column].refused));
    if (check.faults & gives_no_row)
        reasons << translated(QT_TRANSLATE_NOOP("Checks", "Gives no row: %1 fields, where a record has 3"))
                       .arg(count(check.field_count));
    if (check.faults & undecodable)
        reasons << translated(QT_TRANSLATE_NOOP("Checks", "Holds bytes that are not GB2312 (shown as �)"));
    if (check.faults & repeated_number)
        reasons << translated(QT_TRANSLATE_NOOP("Checks", "Record number %1 again: line %2 has it too"))
                       .arg(QString::number(check.number.value_or(0), 'g', QLocale::FloatingPointShortest), count(first_with_number + 1));
    return reasons.join(u'\n');
}
