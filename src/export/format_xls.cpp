#include "export/format_xls.h"

#include "export/sheet_format.h"

#include <string_view>

namespace {

const xls_format style1{xls_halign::centre, xls_valign::centre}; // headers, and numbers of centred columns
const xls_format style2{xls_halign::right, xls_valign::centre};  // numbers of right-aligned columns

const xls_format &style_of(CellAlign align) { return align == CellAlign::centre ? style1 : style2; }

// Views the string's own code units without a copy, so the string must outlive the view.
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
    for (std::size_t column = 0; column < record_columns; ++column)
        xls_write_text(book, 0, static_cast<int>(column), utf16(rows.titles[column]), style1);
    return book;
}

xls_number_rows xls_record_rows(const sheet_rows &rows)
{
    // The rules have kept every row within the sheet.
    std::vector<xls_format> formats;
    for (const RecordColumn &column : instrument_profile.columns)
        formats.push_back(style_of(column.align));
    return {std::move(formats), rows.record_rows.size(), [&rows](std::size_t i, double *numbers) {
                std::copy(rows.numbers[i].begin(), rows.numbers[i].end(), numbers);
                return rows.record_rows[i];
            }};
}

const sheet_format format_xls{xls_last_row + 1, true, write};
