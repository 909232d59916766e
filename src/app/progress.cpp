/*
 * Turns a job's counts into one line of text and writes it to standard error, either over the line
 * drawn before or as a plain line of its own. progress_begin finds out once whether standard error
 * is a terminal and resets the state kept between calls, so it has to come before the updates.
 * progress_line, progress_message and progress_end blank the drawn line first, so that what
 * follows starts in an empty first column.
 */
#include "app/progress.h"

#include "com/standard_streams.h"
#include "app/terminal.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

namespace {

bool quiet = false;
bool terminal = false;
// Zero means that no drawn line is on the terminal and clear_drawn has nothing to do.
qsizetype drawn = 0;               // terminal columns of the redrawn line shown now
double plain_written_at = 0;  // the job's time of the last plain line, or of its start

constexpr double plain_every = 10;


// Thousands separated, the same in every language: 65,536.
QString grouped(qint64 n)
{
    // The C locale leaves out group separators by default; the default number options bring them
    // back.
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale.toString(n);
}

QString amount(double bytes)
{
    if (bytes < 1000)
        return bytes == 1 ? QCoreApplication::translate("CommandLine", "1 byte") : QCoreApplication::translate("CommandLine", "%1 bytes").arg(grouped(qint64(bytes)));
    if (bytes < 1000 * 1000)
        return QStringLiteral("%1 kB").arg(bytes / 1000, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(bytes / (1000 * 1000), 0, 'f', 1);
}

// m:ss, or h:mm:ss from an hour on.
QString clock(double seconds)
{
    // Rounded to whole seconds, with negative times shown as 0:00. 3725 seconds give h = 1, m = 62
    // % 60 = 2 and s = 5, so "1:02:05".
    const qint64 whole = qint64(std::llround(std::max(seconds, 0.0)));
    const qint64 h = whole / 3600, m = whole / 60 % 60, s = whole % 60;
    return h ? QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QChar(u'0')).arg(s, 2, 10, QChar(u'0'))
             : QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QChar(u'0'));
}

// Columns on a terminal: CJK characters take two.
qsizetype columns(const QString &text)
{
    qsizetype n = 0;
    for (QChar c : text)
        n += c.unicode() >= 0x1100 && !c.isLowSurrogate() ? 2 : 1;
    return n;
}

void write(const QString &text) { write_standard_error(text.toStdString()); }

// Takes the redrawn line off the terminal.
void clear_drawn()
{
    if (drawn == 0)
        return;
    // The second carriage return puts the cursor back in the first column, where the next text
    // begins.
    write(u'\r' + QString(drawn, u' ') + u'\r');
    drawn = 0;
}

} // namespace

QString progress_text(const progress_state &state)
{
    const QString lines = state.lines == 1 ? QCoreApplication::translate("CommandLine", "1 line") : QCoreApplication::translate("CommandLine", "%1 lines").arg(grouped(state.lines));
    // Before any time has passed the rate is 0, which also keeps the division by it below from
    // being reached.
    const double rate = state.seconds > 0 ? double(state.bytes) / state.seconds : 0;
    // Rounded down to a whole number, because amount tests for exactly 1 to choose the singular:
    // 1.4 becomes "1 byte/s".
    const QString per_second = QCoreApplication::translate("CommandLine", "%1/s").arg(amount(std::floor(rate)));
    if (state.total_bytes && rate > 0) {
        // More bytes than the total count as nothing left. With 400,000 of 1,000,000 bytes after
        // 40 seconds the rate is 10,000, so 60 seconds remain: "1:00 left".
        const double left = double(std::max<qint64>(*state.total_bytes - state.bytes, 0)) / rate;
        return QCoreApplication::translate("CommandLine", "%1, %2, %3, %4 left").arg(lines, amount(double(state.bytes)), per_second, clock(left));
    }
    return QCoreApplication::translate("CommandLine", "%1, %2, %3, %4").arg(lines, amount(double(state.bytes)), per_second, clock(state.seconds));
}

void progress_begin(bool be_quiet)
{
    quiet = be_quiet;
    terminal = standard_error_is_terminal();
    drawn = 0;
    plain_written_at = 0;
}

void progress_update(const progress_state &state)
{
    if (quiet)
        return;
    const QString text = progress_text(state);
    if (terminal) {
        // Blanks over what a longer line before left.
        const qsizetype width = columns(text);
        write(u'\r' + text + QString(std::max<qsizetype>(drawn - width, 0), u' '));
        // The widest line since the last clearing: after 40 columns a text of 30 gets 10 blanks,
        // and drawn stays 40.
        drawn = std::max(drawn, width);
        return;
    }
    // Counted from the last line written, not in fixed steps: after a line at 12 seconds the next
    // comes at 22 or later.
    if (state.seconds - plain_written_at < plain_every)
        return;
    plain_written_at = state.seconds;
    write(text + u'\n');
}

void progress_line(const QString &line)
{
    if (quiet)
        return;
    clear_drawn();
    write(line + u'\n');
}

void progress_message(const QString &line)
{
    clear_drawn();
    write(line + u'\n');
}

void progress_end() { clear_drawn(); }
