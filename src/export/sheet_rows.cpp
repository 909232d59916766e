#include "export/sheet_rows.h"

#include "export/ascii_lanes.h"
#include "export/list_echo.h"
#include "export/number_fields.h"

#include <QStringTokenizer>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>

namespace {

void end_echo(echo_out &echo)
{
    echo_ascii(echo, "\n");
    echo_flush(echo);
}

// Where the line from `at` ends. Lines are short: eight units at a time
// beat both a plain search and the library's, made for long texts.
const char16_t *line_end(const char16_t *at, const char16_t *end)
{
    for (; end - at >= 8; at += 8) {
        const int lane = first_lane(load_eight(at) == 0x0A);
        if (lane < 8)
            return at + lane;
    }
    return std::find(at, end, u'\n');
}

} // namespace

// Exactly one comma fewer than the fields make a header or record line.
bool record_fields(QStringView line, QStringView (&fields)[record_columns])
{
    const QChar *const end = line.end();
    const QChar *start = line.begin();
    for (std::size_t column = 0; column + 1 < record_columns; ++column) {
        const QChar *const comma = std::find(start, end, u',');
        if (comma == end)
            return false;
        fields[column] = QStringView(start, comma);
        start = comma + 1;
    }
    if (std::find(start, end, u',') != end)
        return false;
    fields[record_columns - 1] = QStringView(start, end);
    return true;
}

namespace {

save_failure at_line(save_failure refused, int line)
{
    refused.line = line;
    return refused;
}

QString shortened(QStringView text)
{
    constexpr qsizetype shown = 40;
    return text.size() <= shown ? text.toString() : text.first(shown).toString() + QChar(0x2026);
}

std::optional<save_failure> read_titles(sheet_rows &rows, QStringView line)
{
    QStringView titles[record_columns];
    if (!titles_of_line(line, titles))
        return std::nullopt;
    for (std::size_t column = 0; column < record_columns; ++column) {
        if (titles[column].size() > cell_text_limit)
            return at_line(failure(QT_TRANSLATE_NOOP("Save", "The title \"%1\" has %2 characters; a cell holds at most %3."),
                                   shortened(titles[column]), count(titles[column].size()), count(cell_text_limit)),
                           1);
        rows.titles[column] = titles[column];
    }
    return std::nullopt;
}

// A failure names the first thing that went wrong in the line, reading its
// fields in turn: a record beyond the last row once its number reads.
std::optional<save_failure> read_record(sheet_rows &rows, int row, const line_cells &cells, int row_limit,
                                        bool keep_numbers)
{
    if (cells.kind == line_cells::unreadable && cells.bad_column == 0)
        return at_line(failure(instrument_profile.columns[0].not_a_number, count(row + 1), shortened(cells.fields[0])),
                       row + 1);
    if (row >= row_limit)
        return at_line(failure(QT_TRANSLATE_NOOP("Save", "Line %1 is a record, but a worksheet has only %2 rows."),
                               count(row + 1), count(row_limit)),
                       row + 1);
    if (cells.kind == line_cells::unreadable)
        return at_line(failure(instrument_profile.columns[cells.bad_column].not_a_number, count(row + 1),
                               shortened(cells.fields[cells.bad_column])),
                       row + 1);
    rows.record_rows.push_back(row);
    if (keep_numbers) {
        record_numbers numbers;
        std::copy(std::begin(cells.values), std::end(cells.values), numbers.begin());
        rows.numbers.push_back(numbers);
    }
    return std::nullopt;
}

// A line of plain numbers (read_plain_number), as the instrument sends
// them, cut and read in one pass: the fields' own rules, after the commas
// were found, give the same. False for any other line, and then `cells`
// stay as they were.
bool plain_record(QStringView line, line_cells &cells)
{
    const char16_t *at = line.utf16();
    const char16_t *const end = at + line.size();
    QStringView fields[record_columns];
    double values[record_columns];
    for (std::size_t column = 0; column < record_columns; ++column) {
        const char16_t *const start = at;
        at = read_plain_number(at, end, instrument_profile.columns[column].rule == NumberRule::whole, values[column]);
        if (!at)
            return false;
        fields[column] = QStringView(start, at);
        if (column + 1 == record_columns)
            break;
        if (at == end || *at != u',')
            return false;
        ++at;
    }
    if (at != end)
        return false;
    cells.kind = line_cells::record;
    cells.field_count = static_cast<int>(record_columns);
    std::fill(std::begin(cells.read), std::end(cells.read), true);
    std::copy(std::begin(values), std::end(values), cells.values);
    std::copy(std::begin(fields), std::end(fields), cells.fields);
    return true;
}

} // namespace

line_cells cells_of_line(QStringView line)
{
    line_cells cells;
    if (plain_record(line, cells))
        return cells;
    if (!record_fields(line, cells.fields)) {
        cells.field_count = static_cast<int>(line.count(u',')) + 1;
        return cells;
    }
    cells.field_count = static_cast<int>(record_columns);
    cells.kind = line_cells::record;
    for (int column = static_cast<int>(record_columns) - 1; column >= 0; --column) {
        const std::optional<double> value = instrument_profile.columns[column].rule == NumberRule::whole
                                                ? read_whole_number(cells.fields[column])
                                                : read_decimal(cells.fields[column]);
        cells.read[column] = value.has_value();
        cells.values[column] = value.value_or(0);
        if (!value) {
            cells.kind = line_cells::unreadable;
            cells.bad_column = column;
        }
    }
    return cells;
}

bool blank_line(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.isSpace(); });
}

bool titles_of_line(QStringView line, QStringView (&titles)[record_columns])
{
    // The carriage return of a CR LF line end stays in the text, but in the
    // last title it would be a line break in the header, and part of the name
    // for whatever reads the file.
    if (line.endsWith(u'\r'))
        line.chop(1);
    return record_fields(line, titles);
}

std::variant<sheet_rows, save_failure> rows_from_text(const QString &text, std::ostream &out, int row_limit,
                                                      bool keep_numbers)
{
    sheet_rows rows{text, {}, {}, {}, 0};
    for (std::size_t column = 0; column < record_columns; ++column)
        rows.titles[column] = instrument_profile.columns[column].title;
    // A piece's worth of buffer: on the heap, as the rows' caller may be deep.
    const std::unique_ptr<echo_out> echo(new echo_out{out, 0, {}});
    echo_text(*echo, text);
    end_echo(*echo);

    const QStringView whole(text);
    const qsizetype title_end = whole.indexOf(u'\n');
    const QStringView title_line = title_end < 0 ? whole : whole.first(title_end);
    echo_ascii(*echo, "[");
    bool first = true;
    for (QStringView title : QStringTokenizer{title_line, u','}) {
        echo_ascii(*echo, first ? "" : ", ");
        first = false;
        echo_list_item(*echo, title);
    }
    echo_ascii(*echo, "]");
    end_echo(*echo);
    if (auto refused = read_titles(rows, title_line))
        return *refused;

    // Each line is echoed and read in the one pass; after a line that stops
    // Save, the rest are only echoed.
    std::optional<save_failure> refused;
    echo_ascii(*echo, "[");
    if (title_end >= 0) {
        // No more records than lines of at least "1,2,3": the pages reserved
        // beyond those used are never touched.
        const auto most_records = static_cast<std::size_t>((whole.size() - title_end) / 6 + 1);
        rows.record_rows.reserve(most_records);
        if (keep_numbers)
            rows.numbers.reserve(most_records);
        int row = 1;
        const char16_t *const text_end = whole.utf16() + whole.size();
        for (const char16_t *at = whole.utf16() + title_end + 1;; ++row) {
            const char16_t *const end = line_end(at, text_end);
            const QStringView line(at, end);
            echo_ascii(*echo, row == 1 ? "" : ", ");
            echo_list_item(*echo, line);
            if (!refused) {
                const line_cells cells = cells_of_line(line);
                if (cells.kind != line_cells::no_row)
                    refused = read_record(rows, row, cells, row_limit, keep_numbers);
                else if (!blank_line(line))
                    ++rows.lines_without_row;
            }
            if (end == text_end)
                break;
            at = end + 1;
        }
    }
    echo_ascii(*echo, "]");
    end_echo(*echo);
    if (refused)
        return *refused;
    return rows;
}
