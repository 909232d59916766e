// The Save path: any text either becomes a workbook holding exactly the
// cells the rules give, read back by an independent reader, or fails cleanly:
// no file written, an earlier file at the path untouched, and a reason that
// names the line at fault. Numbers are read by the reference grammar here;
// fuzz_numbers compares the two readers field by field.
//
// Input: one byte of settings, then the text.
//   bit 0     the text is UTF-16 (lone surrogates possible) rather than UTF-8
//   bit 1     a file stands at the path beforehand
//   bits 4-7  0xA: the text starts with its first character 32,760 times
//             more, which takes a title to the cell's length limit;
//             0xB: 65,530 empty lines follow the first line, which takes
//             records to the sheet's last rows. Both are slow, so rare.
#include "export/save_workbook.h"
#include "fuzz_check.h"
#include "number_grammar.h"
#include "workbook_check.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <ostream>

namespace {

const QByteArray earlier_file = "an earlier workbook, to be kept whole";

// The reason's line number, as the user sees it: from 1, thousands grouped.
QString line_label(qsizetype index)
{
    QString digits = QString::number(index + 1);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return QStringLiteral("Line ") + digits;
}

struct expectation {
    std::vector<read_cell> cells; // when the Save succeeds
    bool fails = false;
    std::optional<qsizetype> failing_line; // a record line; none for the title
};

read_cell text_cell(int column, const QString &text)
{
    return {0, column, true, 0, text.toStdU16String(), 2, 1, 0};
}

// The rules, applied to the whole text at once.
expectation expected_save(const QString &text)
{
    expectation e;
    const QStringList lines = text.split(u'\n');
    // The title line's own carriage return is no part of a title.
    const QString title_line = lines[0].endsWith(u'\r') ? lines[0].chopped(1) : lines[0];
    const QStringList titles = title_line.split(u',');
    if (titles.size() == 3) {
        for (const QString &title : titles)
            if (title.size() > 32767) {
                e.fails = true;
                return e;
            }
        for (int column = 0; column < 3; ++column)
            e.cells.push_back(text_cell(column, titles[column]));
    } else {
        e.cells = {text_cell(0, QStringLiteral("Number")), text_cell(1, QStringLiteral("Height(m)")),
                   text_cell(2, QStringLiteral("Distance(m)"))};
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(u',');
        if (fields.size() != 3)
            continue;
        const std::optional<double> values[3] = {reference_whole_number(fields[0]), reference_decimal(fields[1]),
                                                 reference_decimal(fields[2])};
        if (i > 65535 || !values[0] || !values[1] || !values[2]) {
            e.fails = true;
            e.failing_line = i;
            return e;
        }
        for (int column = 0; column < 3; ++column)
            e.cells.push_back({int(i), column, false, *values[column], {}, column == 0 ? 2 : 3, 1, 0});
    }
    return e;
}

QString text_from(fuzz_bytes &in, uint8_t settings)
{
    QString text = settings & 1 ? QString(reinterpret_cast<const QChar *>(in.at), qsizetype(in.left / 2))
                                : QString::fromUtf8(reinterpret_cast<const char *>(in.at), qsizetype(in.left));
    if ((settings & 0xF0) == 0xA0 && !text.isEmpty())
        text.prepend(QString(32760, text[0]));
    if ((settings & 0xF0) == 0xB0) {
        const qsizetype first_end = text.indexOf(u'\n');
        text.insert(first_end < 0 ? text.size() : first_end, QString(65530, u'\n'));
    }
    return text;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    // Files come and go by the thousand: run-short points TMPDIR into memory.
    static QTemporaryDir folder;
    static std::ostream discarded(nullptr);
    fuzz_bytes in{data, size};
    const uint8_t settings = in.u8();
    const QString text = text_from(in, settings);

    const QString path = folder.filePath(QStringLiteral("records.xls"));
    QDir dir(folder.path());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
    const bool had_file = settings & 2;
    if (had_file) {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write(earlier_file) == earlier_file.size());
    }

    const save_outcome outcome = save_text_as_workbook(text, path, discarded);
    const QStringList left = dir.entryList(QDir::Files | QDir::Hidden);
    const QStringList just_the_file{QStringLiteral("records.xls")};

    if (text.isEmpty()) {
        FUZZ_CHECK(!outcome.written && !outcome.failure.english.isEmpty(), "an empty text was not refused");
        FUZZ_CHECK(left == (had_file ? just_the_file : QStringList()) && (!had_file || contents(path) == earlier_file));
        return 0;
    }
    const expectation e = expected_save(text);
    if (e.fails) {
        FUZZ_CHECK(!outcome.written && !outcome.failure.english.isEmpty(), "written, though the rules refuse the text");
        if (e.failing_line)
            FUZZ_CHECK(outcome.failure.english.startsWith(line_label(*e.failing_line) + u':') ||
                           outcome.failure.english.startsWith(line_label(*e.failing_line) + u' '),
                       "reason \"%s\" for %s", outcome.failure.english.toUtf8().constData(),
                       line_label(*e.failing_line).toUtf8().constData());
        FUZZ_CHECK(left == (had_file ? just_the_file : QStringList()), "files left: %s",
                   left.join(u' ').toUtf8().constData());
        FUZZ_CHECK(!had_file || contents(path) == earlier_file, "the earlier file was changed");
        return 0;
    }
    FUZZ_CHECK(outcome.written && outcome.failure.english.isEmpty(), "not written: %s",
               outcome.failure.english.toUtf8().constData());
    FUZZ_CHECK(left == just_the_file, "files left: %s", left.join(u' ').toUtf8().constData());
    const QByteArray file = contents(path);
    read_workbook got;
    const std::string error = xls_read(std::string_view(file.constData(), std::size_t(file.size())), got);
    FUZZ_CHECK(error.empty(), "unreadable workbook: %s", error.c_str());
    const std::string difference = compare_workbook(got, u"sheet1", e.cells);
    FUZZ_CHECK(difference.empty(), "%s", difference.c_str());
    dump_case(file.toStdString(), u"sheet1", e.cells);
    return 0;
}
