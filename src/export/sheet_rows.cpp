#include "export/sheet_rows.h"

#include "export/list_echo.h"
#include "export/number_fields.h"

#include <QStringTokenizer>

#include <optional>
#include <ostream>

namespace {

void end_echo(std::ostream &out) { out << '\n' << std::flush; }

// Exactly two commas make the three fields of a header or record line.
bool three_fields(QStringView line, QStringView (&fields)[3])
{
    const qsizetype first = line.indexOf(u',');
    const qsizetype second = first < 0 ? -1 : line.indexOf(u',', first + 1);
    if (second < 0 || line.indexOf(u',', second + 1) >= 0)
        return false;
    fields[0] = line.first(first);
    fields[1] = line.sliced(first + 1, second - first - 1);
    fields[2] = line.sliced(second + 1);
    return true;
}

QString shortened(QStringView text)
{
    constexpr qsizetype shown = 40;
    return text.size() <= shown ? text.toString() : text.first(shown).toString() + QChar(0x2026);
}

std::optional<save_failure> read_titles(sheet_rows &rows, QStringView line)
{
    // The carriage return of a CR LF line end stays in the text, but in the
    // third title it would be a line break in the header, and part of the name
    // for whatever reads the file.
    if (line.endsWith(u'\r'))
        line.chop(1);
    QStringView titles[3];
    if (!three_fields(line, titles))
        return std::nullopt;
    for (int column = 0; column < 3; ++column) {
        if (titles[column].size() > cell_text_limit)
            return failure(QT_TRANSLATE_NOOP("Save", "The title \"%1\" has %2 characters; a cell holds at most %3."),
                           shortened(titles[column]), count(titles[column].size()), count(cell_text_limit));
        rows.titles[column] = titles[column];
    }
    return std::nullopt;
}

// Whole sentences, each translated as one.
const char *const not_a_number[3] = {
    QT_TRANSLATE_NOOP("Save", "Line %1: the record number \"%2\" does not read as a whole number."),
    QT_TRANSLATE_NOOP("Save", "Line %1: the height \"%2\" does not read as a number."),
    QT_TRANSLATE_NOOP("Save", "Line %1: the distance \"%2\" does not read as a number."),
};

// Each field is read in turn, so a failure names the first thing that went
// wrong in the line: a record beyond the last row once its number reads.
std::optional<save_failure> read_record(sheet_rows &rows, int row, QStringView (&fields)[3], int row_limit)
{
    record_row record{row, {}, {fields[0], fields[1], fields[2]}};
    for (int column = 0; column < 3; ++column) {
        const std::optional<double> value =
            column == 0 ? read_whole_number(fields[column]) : read_decimal(fields[column]);
        if (!value)
            return failure(not_a_number[column], count(row + 1), shortened(fields[column]));
        if (row >= row_limit)
            return failure(QT_TRANSLATE_NOOP("Save", "Line %1 is a record, but a worksheet has only %2 rows."),
                           count(row + 1), count(row_limit));
        record.values[column] = *value;
    }
    rows.records.push_back(record);
    return std::nullopt;
}

} // namespace

std::variant<sheet_rows, save_failure> rows_from_text(const QString &text, std::ostream &out, int row_limit)
{
    sheet_rows rows{{u"Number", u"Height(m)", u"Distance(m)"}, {}};
    echo_text(out, text);
    end_echo(out);

    // Lines and fields are cut as they are used: a list of 65,536 lines would
    // cost more to build than the cutting itself.
    const QStringView whole(text);
    const qsizetype title_end = whole.indexOf(u'\n');
    const QStringView title_line = title_end < 0 ? whole : whole.first(title_end);
    echo_list(out, QStringTokenizer{title_line, u','});
    end_echo(out);
    if (auto refused = read_titles(rows, title_line))
        return *refused;

    if (title_end < 0) {
        out << "[]";
        end_echo(out);
        return rows;
    }
    const QStringTokenizer records{whole.sliced(title_end + 1), u'\n'};
    echo_list(out, records);
    end_echo(out);
    rows.records.reserve(static_cast<std::size_t>(whole.count(u'\n'))); // untouched pages cost nothing
    int row = 1;
    for (QStringView line : records) {
        QStringView fields[3];
        if (three_fields(line, fields)) {
            if (auto refused = read_record(rows, row, fields, row_limit))
                return *refused;
        }
        ++row;
    }
    return rows;
}
