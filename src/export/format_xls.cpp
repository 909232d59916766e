/*
 * Builds the whole workbook in memory as cells, then has the xls writer turn it into bytes for the
 * sink.
 */
#include "export/format_xls.h"

#include "export/sheet_format.h"

#include <string_view>

namespace {

const xls_format style1{xls_halign::centre, xls_valign::centre}; // headers and record numbers
const xls_format style2{xls_halign::right, xls_valign::centre};  // heights and distances

// Views the string's own code units without a copy, so the string must outlive the view.
std::u16string_view utf16(QStringView s) { return {s.utf16(), static_cast<std::size_t>(s.size())}; }

bool write(const sheet_rows &rows, const byte_sink &sink, QString &)
{
    return xls_write_file(xls_book_from_rows(rows), sink);
}

} // namespace

xls_workbook xls_book_from_rows(const sheet_rows &rows)
{
    xls_workbook book{u"sheet1", {}, {}};
    book.cells.reserve(3 + 3 * rows.records.size());
    // The rules have kept every text and row within the format's limits.
    for (int column = 0; column < 3; ++column)
        xls_write_text(book, 0, column, utf16(rows.titles[column]), style1);
    // The row comes from the record, not from a counter, so rows between records stay empty.
    for (const record_row &record : rows.records) {
        for (int column = 0; column < 3; ++column)
            xls_write_number(book, record.row, column, record.values[column], column == 0 ? style1 : style2);
    }
    return book;
}

// Rows count from 0, so the limit is the last index plus one.
const sheet_format format_xls{xls_last_row + 1, write};
