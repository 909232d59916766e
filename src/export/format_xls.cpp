#include "export/format_xls.h"

#include "export/sheet_format.h"

#include <string_view>

namespace {

const xls_format style1{xls_halign::centre, xls_valign::centre}; // headers and record numbers
const xls_format style2{xls_halign::right, xls_valign::centre};  // heights and distances

std::u16string_view utf16(QStringView s) { return {s.utf16(), static_cast<std::size_t>(s.size())}; }

bool write(const sheet_rows &rows, const byte_sink &sink, QString &)
{
    return xls_write_file(xls_titles_book(rows), xls_record_rows(rows), sink);
}

} // namespace

xls_workbook xls_titles_book(const sheet_rows &rows)
{
    xls_workbook book{u"sheet1", {}, {}};
    // The rules have kept every text within the format's limits.
    for (int column = 0; column < 3; ++column)
        xls_write_text(book, 0, column, utf16(rows.titles[column]), style1);
    return book;
}

xls_number_rows xls_record_rows(const sheet_rows &rows)
{
    // The rules have kept every row within the sheet.
    return {{style1, style2, style2}, rows.records.size(), [&rows](std::size_t i, double *numbers) {
                const record_row &record = rows.records[i];
                std::copy(record.values, record.values + 3, numbers);
                return record.row;
            }};
}

const sheet_format format_xls{xls_last_row + 1, write};
