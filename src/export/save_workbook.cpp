#include "export/save_workbook.h"

#include "export/list_echo.h"
#include "export/number_fields.h"
#include "xls/xls_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QSaveFile>
#include <QStringTokenizer>
#include <QStringView>

#include <optional>
#include <ostream>
#include <string_view>

namespace {

const xls_format style1{xls_halign::centre, xls_valign::centre}; // headers and record numbers
const xls_format style2{xls_halign::right, xls_valign::centre};  // heights and distances

std::u16string_view utf16(QStringView s) { return {s.utf16(), static_cast<std::size_t>(s.size())}; }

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

QString count(qsizetype n)
{
    QLocale grouped = QLocale::c();
    grouped.setNumberOptions(QLocale::DefaultNumberOptions); // thousands separated: 65,536
    return grouped.toString(n);
}

// `text` (marked for translation in the context "Save") with its arguments.
template <typename... Args> save_failure failure(const char *text, const Args &...args)
{
    if constexpr (sizeof...(Args) == 0)
        return {QString::fromUtf8(text), QCoreApplication::translate("Save", text)};
    else
        return {QString::fromUtf8(text).arg(args...), QCoreApplication::translate("Save", text).arg(args...)};
}

QString shortened(QStringView text)
{
    constexpr qsizetype shown = 40;
    return text.size() <= shown ? text.toString() : text.first(shown).toString() + QChar(0x2026);
}

std::optional<save_failure> write_titles(xls_workbook &book, QStringView line)
{
    // The carriage return of a CR LF line end stays in the text, but in the
    // third title it would be a line break in the header, and part of the name
    // for whatever reads the workbook.
    if (line.endsWith(u'\r'))
        line.chop(1);
    QStringView titles[3];
    if (!three_fields(line, titles))
        return std::nullopt;
    for (int column = 0; column < 3; ++column) {
        if (!xls_write_text(book, 0, column, utf16(titles[column]), style1))
            return failure(QT_TRANSLATE_NOOP("Save", "The title \"%1\" has %2 characters; a cell holds at most %3."),
                           shortened(titles[column]), count(titles[column].size()), count(xls_max_text));
    }
    return std::nullopt;
}

// Whole sentences, each translated as one.
const char *const not_a_number[3] = {
    QT_TRANSLATE_NOOP("Save", "Line %1: the record number \"%2\" does not read as a whole number."),
    QT_TRANSLATE_NOOP("Save", "Line %1: the height \"%2\" does not read as a number."),
    QT_TRANSLATE_NOOP("Save", "Line %1: the distance \"%2\" does not read as a number."),
};

// Each field is converted just before its own cell is written, so a failure
// names the first thing that went wrong in the line.
std::optional<save_failure> write_record(xls_workbook &book, int row, QStringView (&fields)[3])
{
    for (int column = 0; column < 3; ++column) {
        const std::optional<double> value =
            column == 0 ? read_whole_number(fields[column]) : read_decimal(fields[column]);
        if (!value)
            return failure(not_a_number[column], count(row + 1), shortened(fields[column]));
        if (!xls_write_number(book, row, column, *value, column == 0 ? style1 : style2))
            return failure(QT_TRANSLATE_NOOP("Save", "Line %1 is a record, but a worksheet has only %2 rows."),
                           count(row + 1), count(xls_last_row + 1));
    }
    return std::nullopt;
}

std::optional<save_failure> write_file(const QString &path, const xls_workbook &book)
{
    QSaveFile file(path);
    // The workbook replaces the file at once, through a new file beside it.
    // Where the folder refuses that new file but the file itself may be
    // written, it is written in place: the user's choice is honoured, but a
    // failure part-way then leaves the file damaged. (Qt falls back so on
    // Unix only; on Windows such a Save fails as before.)
    file.setDirectWriteFallback(true);
    // A short write is not yet a failure: only the next write after it gets
    // the system's error (a full disk, say), which the user is then told.
    const auto put = [&file](std::string_view bytes) {
        while (!bytes.empty()) {
            const qint64 written = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
            if (written <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    };
    if (file.open(QIODevice::WriteOnly) && xls_write_file(book, put) && file.commit())
        return std::nullopt;
    return failure(QT_TRANSLATE_NOOP("Save", "Cannot write %1: %2"), QDir::toNativeSeparators(path),
                   file.errorString());
}

} // namespace

std::variant<xls_workbook, save_failure> workbook_from_text(const QString &text, std::ostream &out)
{
    xls_workbook book{u"sheet1", {}, {}};
    xls_write_text(book, 0, 0, u"Number", style1);
    xls_write_text(book, 0, 1, u"Height(m)", style1);
    xls_write_text(book, 0, 2, u"Distance(m)", style1);
    echo_text(out, text);
    end_echo(out);

    // Lines and fields are cut as they are used: a list of 65,536 lines would
    // cost more to build than the cutting itself.
    const QStringView whole(text);
    const qsizetype title_end = whole.indexOf(u'\n');
    const QStringView title_line = title_end < 0 ? whole : whole.first(title_end);
    echo_list(out, QStringTokenizer{title_line, u','});
    end_echo(out);
    if (auto refused = write_titles(book, title_line))
        return *refused;

    if (title_end < 0) {
        out << "[]";
        end_echo(out);
        return book;
    }
    const QStringTokenizer records{whole.sliced(title_end + 1), u'\n'};
    echo_list(out, records);
    end_echo(out);
    book.cells.reserve(3 * static_cast<std::size_t>(whole.count(u'\n'))); // untouched pages cost nothing
    int row = 1;
    for (QStringView line : records) {
        QStringView fields[3];
        if (three_fields(line, fields)) {
            if (auto refused = write_record(book, row, fields))
                return *refused;
        }
        ++row;
    }
    return book;
}

save_outcome save_text_as_workbook(const QString &text, const QString &path, std::ostream &out)
{
    if (text.isEmpty())
        return {false, 0, failure(QT_TRANSLATE_NOOP("Save", "There is nothing to save: the text is empty."))};
    auto book = workbook_from_text(text, out);
    if (auto *refused = std::get_if<save_failure>(&book))
        return {false, 0, *refused};
    const xls_workbook &workbook = std::get<xls_workbook>(book);
    if (auto refused = write_file(path, workbook))
        return {false, 0, *refused};
    // Three cells a record, after the three titles.
    return {true, qsizetype(workbook.cells.size() - 3) / 3, {}};
}
