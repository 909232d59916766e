// A long download through the real program code: the window (offscreen),
// the receive loop and the serial link on libserialport, against the
// simulated instrument at its own line rate, plugged in as a USB port (run
// under in-usb-ns.sh). Every 10 to 30 s the instrument hangs up by itself or
// is unplugged mid-line, and comes back under another port name; each time
// Read is pressed again. The resident memory is sampled every 2 s, and every
// answer shown is checked line by line against what the instrument sent.
//
// Usage: long_run [--minutes M] [--csv FILE]
// Exit status 0 when every check held.
#include "app/main_window.h"
#include "support/instrument.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

constexpr int line_rate = 10836; // bytes a second: 119200 baud, 11 bits a character
const QString title = QStringLiteral("Number,Height(m),Distance(m)\n");

long rss_kib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Keeps the event loop running, as the program's would.
void run_for(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

QString answer_of(const QStringList &options)
{
    QProcess sim;
    sim.start(QString::fromUtf8(INSTRUMENT_SIM), QStringList(options) << "--print-answer");
    sim.waitForFinished(30000);
    return QString::fromLatin1(sim.readAllStandardOutput());
}

struct Figures {
    long rss_start = 0, rss_end = 0, rss_max = 0, rss_min = 0;
    long samples = 0;
    qint64 lines = 0, characters = 0;
    int answers = 0, hang_ups = 0, unplugs = 0;
};

// What one Read showed: the unfinished line the loop still held from the
// answer before, then whole lines from the start of this answer, in order.
struct Shown {
    QString held;   // the carried-over part, once known
    QString lines;  // whole lines of this answer
};

// Splits `text` into what was held over and the lines of `answer`; empty
// text on success, else what is wrong.
QString check(const QString &text, const QString &answer, const QString &rest_of_last, Shown &shown)
{
    const qsizetype start = text.indexOf(title);
    if (start < 0)
        return text.isEmpty() ? QString() : QStringLiteral("no title line");
    shown.held = text.left(start);
    shown.lines = text.mid(start);
    if (!shown.held.isEmpty() && (shown.held.contains(QLatin1Char(0x0A)) || !rest_of_last.startsWith(shown.held)))
        return QStringLiteral("what stands before the title is no rest of the last answer: \"%1\"").arg(shown.held);
    const qsizetype whole = shown.lines.lastIndexOf('\n') + 1;
    if (!answer.startsWith(shown.lines.left(whole)))
        return QStringLiteral("a line lost, changed or out of order after line %1")
            .arg(shown.lines.left(whole).count('\n'));
    if (whole != shown.lines.size())
        return QStringLiteral("part of a line shown");
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    int minutes = 10;
    QString csv_path;
    const QStringList args = application.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--minutes")
            minutes = args[i + 1].toInt();
        else if (args[i] == "--csv")
            csv_path = args[i + 1];
    }
    if (qEnvironmentVariable("USB_NS_HOLDER").isEmpty()) {
        std::fputs("run me under tests/support/in-usb-ns.sh\n", stderr);
        return 2;
    }
    QFile csv(csv_path);
    if (!csv_path.isEmpty() && !csv.open(QIODevice::WriteOnly | QIODevice::Text))
        return 2;
    csv.write("seconds,rss_kib,text_characters,answer\n");

    const QStringList generated{"--records", "65535"};
    const QString answer = answer_of(generated);
    const double line_length = double(answer.size()) / answer.count('\n');
    const QStringList names{"ttyACM0", "ttyACM1", "ttyUSB3"};
    std::mt19937 pick(20240611);

    main_window_build();
    auto *read_button = main_window()->findChild<QPushButton *>("button1");
    Figures f;
    QElapsedTimer clock;
    clock.start();
    const qint64 end = qint64(minutes) * 60 * 1000;
    const auto sample = [&](int answer_number) {
        const long rss = rss_kib();
        const qsizetype chars = text_whole().size();
        f.rss_max = std::max(f.rss_max, rss);
        f.rss_min = f.samples ? std::min(f.rss_min, rss) : rss;
        f.rss_end = rss;
        ++f.samples;
        csv.write(QStringLiteral("%1,%2,%3,%4\n").arg(clock.elapsed() / 1000.0, 0, 'f', 1).arg(rss).arg(chars)
                      .arg(answer_number).toLatin1());
        csv.flush();
    };
    f.rss_start = rss_kib();
    sample(0);

    Instrument instrument;
    QString rest_of_last; // where the last answer stopped, when it stopped mid-line
    QString failure;
    while (clock.elapsed() < end && failure.isEmpty()) {
        const bool hangs_up = f.answers % 2 == 0;
        const int seconds = 10 + int(pick() % 21);
        QStringList options = generated;
        // The port hands over whatever has come, cut anywhere in a line.
        options << "--rate" << QString::number(line_rate) << "--piece" << "13";
        if (hangs_up)
            options << "--hangup-after" << QString::number(qint64(seconds * line_rate / line_length));
        if (!start_instrument(instrument, options) || !plug(instrument, names[f.answers % names.size()])) {
            failure = QStringLiteral("the simulated instrument did not come up");
            break;
        }
        read_button->click();
        ++f.answers;

        QElapsedTimer answer_time;
        answer_time.start();
        Shown shown;
        while (failure.isEmpty() && clock.elapsed() < end &&
               (hangs_up ? instrument.sim.state() != QProcess::NotRunning : answer_time.elapsed() < seconds * 1000)) {
            run_for(2000);
            sample(f.answers);
            failure = check(text_whole(), answer, rest_of_last, shown);
        }
        const bool hung_up = hangs_up && instrument.sim.state() == QProcess::NotRunning;
        ++(hung_up ? f.hang_ups : f.unplugs);
        unplug(instrument);
        stop_instrument(instrument);
        run_for(500);
        if (failure.isEmpty()) {
            const QString text = text_whole();
            failure = check(text, answer, rest_of_last, shown);
            if (failure.isEmpty() && hung_up &&
                shown.lines.count('\n') != options.last().toLongLong())
                failure = QStringLiteral("%1 lines shown of the %2 sent before the hang-up")
                              .arg(shown.lines.count('\n'))
                              .arg(options.last());
            f.lines += shown.lines.count('\n');
            f.characters += text.size();
            rest_of_last = answer.mid(shown.lines.size());
        }
        std::printf("answer %d: %s, %lld lines after %lld characters held over, RSS %ld KiB%s%s\n", f.answers,
                    hung_up ? "hang-up" : "unplugged", static_cast<long long>(shown.lines.count('\n')),
                    static_cast<long long>(shown.held.size()), f.rss_end, failure.isEmpty() ? "" : ": ",
                    failure.toUtf8().constData());
        std::fflush(stdout);
    }
    sample(f.answers);
    main_window_destroy();

    std::printf("\n%.1f minutes, %d answers (%d ended by a hang-up, %d by unplugging), %d reconnects\n",
                clock.elapsed() / 60000.0, f.answers, f.hang_ups, f.unplugs, std::max(f.answers - 1, 0));
    std::printf("lines checked %lld, characters shown %lld\n", static_cast<long long>(f.lines),
                static_cast<long long>(f.characters));
    std::printf("RSS KiB: start %ld, end %ld, min %ld, max %ld (%ld samples)\n", f.rss_start, f.rss_end, f.rss_min,
                f.rss_max, f.samples);
    if (!failure.isEmpty()) {
        std::printf("FAILED: %s\n", failure.toUtf8().constData());
        return 1;
    }
    return 0;
}
