/*
 * Turns the text of a download into counts and number ranges, and those into tooltip lines.
 * receipt_of_download decodes the kept bytes, has receipt_of_text do the counting and adds the
 * hash; the caller fills in the remaining fields before receipt_tooltip reads them. Nothing is
 * shared between calls: what passes from step to step is the receipt itself.
 */
#include "app/download_receipt.h"

#include "export/save_failure.h"
#include "export/sheet_rows.h"
#include "reception/download_keep.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QStringList>
#include <QStringTokenizer>

#include <algorithm>

namespace {

// Adding 0.0 turns a negative zero into plain zero, which would otherwise print as "-0".
QString number_text(double number) { return QString::number(number + 0.0, 'f', 0); }

// Consecutive numbers of an ascending list as ranges.
std::vector<number_range> ranges_of(const std::vector<double> &numbers)
{
    // A number extends the last range only when it is exactly one more than its end: 5, 6, 7, 12
    // gives 5 to 7 and 12 to 12. An equal number would open a second range, so callers pass each
    // number once.
    std::vector<number_range> ranges;
    for (double number : numbers) {
        if (!ranges.empty() && number == ranges.back().to + 1)
            ranges.back().to = number;
        else
            ranges.push_back({number, number});
    }
    return ranges;
}

// The lookup gets its text through a parameter, so callers wrap each literal in QT_TRANSLATE_NOOP
// for Qt's translation tools to find it.
QString translated(const char *text) { return QCoreApplication::translate("Receipt", text); }

} // namespace

// A title followed by records 3, 4, 4, 7 gives four records, first 3, last 7, repeated 4 and
// missing 5 to 6.
download_receipt receipt_of_text(QStringView text)
{
    download_receipt receipt;
    std::vector<double> numbers;
    bool title_line = true;
    for (QStringView line : QStringTokenizer{text, u'\n'}) {
        if (std::exchange(title_line, false))
            continue;
        const line_cells cells = cells_of_line(line);
        if (cells.kind == line_cells::record) {
            numbers.push_back(cells.values[0]);
            // First and last follow line order, so they are taken here, before the sort below
            // loses it.
            if (!receipt.first)
                receipt.first = cells.values[0];
            receipt.last = cells.values[0];
        } else if (cells.kind == line_cells::unreadable) {
            ++receipt.stopping_save;
        } else if (!blank_line(line)) {
            ++receipt.without_row;
        }
    }
    receipt.records = static_cast<qsizetype>(numbers.size());
    std::sort(numbers.begin(), numbers.end());
    // Equal numbers are neighbours once sorted; comparing with the last one noted keeps a number
    // that came three times from being listed twice.
    std::vector<double> again;
    for (std::size_t i = 1; i < numbers.size(); ++i)
        if (numbers[i] == numbers[i - 1] && (again.empty() || again.back() != numbers[i]))
            again.push_back(numbers[i]);
    receipt.repeated = ranges_of(again);
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    // Neighbours 4 and 8 leave the gap 5 to 7; a difference of one leaves none.
    for (std::size_t i = 1; i < numbers.size(); ++i)
        if (numbers[i] - numbers[i - 1] > 1)
            receipt.missing.push_back({numbers[i - 1] + 1, numbers[i] - 1});
    return receipt;
}

download_receipt receipt_of_download(std::string_view kept_bytes)
{
    download_receipt receipt = receipt_of_text(received_text(kept_bytes));
    // The hash covers the raw bytes, not the decoded text, so it can be compared with that of the
    // kept file.
    receipt.sha256 = QCryptographicHash::hash(QByteArrayView(kept_bytes.data(), static_cast<qsizetype>(kept_bytes.size())),
                                              QCryptographicHash::Sha256);
    return receipt;
}

QString number_ranges_text(const std::vector<number_range> &ranges)
{
    QStringList parts;
    for (const number_range &range : ranges)
        parts << (range.from == range.to ? number_text(range.from)
                                         : number_text(range.from) + u'–' + number_text(range.to));
    return parts.join(QStringLiteral(", "));
}

QString receipt_tooltip(const download_receipt &receipt)
{
    QStringList lines;
    if (receipt.cut_off)
        lines << translated(QT_TRANSLATE_NOOP("Receipt", "Cut off: the connection was lost before the download ended"));
    lines << translated(QT_TRANSLATE_NOOP("Receipt", "Records: %1")).arg(count(receipt.records));
    // The same record line sets both first and last, so testing one covers both.
    if (receipt.first)
        lines << translated(QT_TRANSLATE_NOOP("Receipt", "First number %1, last %2"))
                     .arg(number_text(*receipt.first), number_text(*receipt.last));
    if (!receipt.missing.empty())
        lines << translated(QT_TRANSLATE_NOOP("Receipt", "Missing numbers: %1")).arg(number_ranges_text(receipt.missing));
    if (!receipt.repeated.empty())
        lines << translated(QT_TRANSLATE_NOOP("Receipt", "Repeated numbers: %1")).arg(number_ranges_text(receipt.repeated));
    if (receipt.stopping_save)
        lines << translated(QT_TRANSLATE_NOOP("Receipt", "Lines that stop Save: %1")).arg(count(receipt.stopping_save));
    if (receipt.without_row)
        lines << translated(QT_TRANSLATE_NOOP("Receipt", "Lines that give no row: %1")).arg(count(receipt.without_row));
    if (!receipt.sha256.isEmpty())
        lines << translated(QT_TRANSLATE_NOOP("Receipt", "SHA-256 of the kept bytes: %1"))
                     .arg(QString::fromLatin1(receipt.sha256.toHex()));
    if (!receipt.saved_file.isEmpty())
        lines << translated(QT_TRANSLATE_NOOP("Receipt", "Saved as %1")).arg(QDir::toNativeSeparators(receipt.saved_file));
    return lines.join(u'\n');
}
