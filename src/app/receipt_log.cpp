/*
 * Writes a download's receipt as one line of text at the end of a log, and searches that log from
 * its end for an earlier download of the same instrument. Values are escaped on the way out, so a
 * raw tab or line feed is always a separator and the reader can split first and decode afterwards.
 * The keys are spelled out in both receipt_log_line and previous_kept_download, so a key renamed
 * in one has to be renamed in the other. Nothing is kept in memory between calls: each search
 * reads the whole log again.
 */
#include "app/receipt_log.h"

#include "reception/download_keep.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>

namespace {

// The backslash is doubled as well, or the path C:\temp would read back with a tab in place of its
// \t.
QString escaped(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

// Undoes escaped. A backslash before a character other than t, n or r gives that character, which
// covers the doubled backslash; a lone one at the very end stays as it is.
QString unescaped(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        out += next == u't' ? QChar(u'\t') : next == u'n' ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : next;
    }
    return out;
}

// Empty text for no number, so that the key is still written with nothing after it.
QString number_text(const std::optional<double> &number)
{
    // Adding 0.0 turns a negative zero into a plain one, which would otherwise be written "-0".
    return number ? QString::number(*number + 0.0, 'f', 0) : QString();
}

QHash<QString, QString> fields_of(QStringView line)
{
    QHash<QString, QString> fields;
    for (QStringView field : line.split(u'\t')) {
        // The first equals sign ends the key, so a value may hold others. A field without one, or
        // with nothing before it, is left out.
        const qsizetype equals = field.indexOf(u'=');
        if (equals > 0)
            fields.insert(field.first(equals).toString(), unescaped(field.sliced(equals + 1)));
    }
    return fields;
}

// Shared by the writer and the search, which recognises a cut-off download by this exact text.
const QString cut_off_end = QStringLiteral("cut off");

} // namespace

QString receipt_log_path() { return download_folder() + QStringLiteral("/receipts.log"); }

QString receipt_log_line(const download_receipt &receipt)
{
    // With the offset from UTC, so that the line means one moment wherever it is read.
    const QDateTime at = receipt.read_at.toOffsetFromUtc(receipt.read_at.offsetFromUtc());
    const std::pair<const char *, QString> fields[] = {
        {"at", at.toString(Qt::ISODate)},
        {"serial", receipt.serial},
        {"kept", receipt.kept_file},
        {"records", QString::number(receipt.records)},
        {"first", number_text(receipt.first)},
        {"last", number_text(receipt.last)},
        {"missing", number_ranges_text(receipt.missing)},
        {"repeated", number_ranges_text(receipt.repeated)},
        {"stopping_save", QString::number(receipt.stopping_save)},
        {"no_row", QString::number(receipt.without_row)},
        {"sha256", QString::fromLatin1(receipt.sha256.toHex())},
        {"saved", QDir::toNativeSeparators(receipt.saved_file)},
        {"end", receipt.cut_off ? cut_off_end : QStringLiteral("quiet")},
        {"receipt", QString::number(receipt.receipt_number)},
    };
    QStringList parts;
    for (const auto &[key, value] : fields)
        parts << QLatin1StringView(key) + u'=' + escaped(value);
    return parts.join(u'\t');
}

bool receipt_log_append(const QString &log_path, const download_receipt &receipt, QString &reason)
{
    // Also succeeds when the folder is already there.
    if (!QDir().mkpath(QFileInfo(log_path).path())) {
        reason = QStringLiteral("the folder cannot be made");
        return false;
    }
    QFile log(log_path);
    // write may only fill the file's buffer; flush hands it to the system, so that a failure such
    // as a full disk is noticed here and reported.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append) ||
        log.write((receipt_log_line(receipt) + u'\n').toUtf8()) < 0 || !log.flush()) {
        reason = log.errorString();
        return false;
    }
    return true;
}

std::optional<logged_download> previous_kept_download(const QString &log_path, const QString &serial,
                                                     const QString &current_kept)
{
    if (serial.isEmpty())
        return std::nullopt;
    QFile log(log_path);
    if (!log.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The views in lines and the iteration below point into this string, so it has to outlive
    // them.
    const QString text = QString::fromUtf8(log.readAll());
    const QDir folder = QFileInfo(log_path).dir();
    const QList<QStringView> lines = QStringView(text).split(u'\n', Qt::SkipEmptyParts);
    QSet<QString> told;  // kept downloads whose last line has been read: their earlier lines are replaced
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QHash<QString, QString> fields = fields_of(*line);
        const QString kept = fields.value(QStringLiteral("kept"));
        if (kept.isEmpty() || told.contains(kept))
            continue;
        // Noted before the tests below, so that the last line alone decides: if a file's second
        // receipt says "cut off", its first one saying "quiet" is not taken instead.
        told.insert(kept);
        // A line without an end key gives empty text here and so passes as not cut off.
        if (fields.value(QStringLiteral("serial")) != serial || kept == current_kept ||
            fields.value(QStringLiteral("end")) == cut_off_end)
            continue;
        const QString path = folder.filePath(kept);
        // When the kept file has been removed or renamed, the search goes on to an older download.
        if (QFileInfo(path).isFile())
            return logged_download{path, QDateTime::fromString(fields.value(QStringLiteral("at")), Qt::ISODate)};
    }
    return std::nullopt;
}
