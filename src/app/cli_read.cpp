/*
 * Runs one download from the command line, on an event loop of its own in place of a window. The
 * text feed hands its lines to a sink that collects them, while each change of the download
 * redraws the progress and, once the download is over, ends the loop. Ctrl+C only sets a flag,
 * which a timer looks at. After the port is closed and reception has stopped, the collected text
 * is printed or converted to a file, and the outcome becomes the exit status. The collected text,
 * its byte count, the start time and the loop being waited on are shared by the callbacks through
 * variables of this file.
 */
#include "app/cli_read.h"
#include "app/cli_convert.h"
#include "app/command_line.h"
#include "app/download.h"
#include "app/exit_codes.h"
#include "app/port_status.h"
#include "app/progress.h"
#include "app/status_line.h"
#include "app/text_feed.h"
#include "com/clock.h"
#include "com/com.h"
#include "com/standard_streams.h"
#include "export/sheet_format.h"
#include "reception/reception.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <csignal>

namespace {

// Ctrl+C: the download ends as the window's close ends it, its kept file
// written out, and nothing else is written.
std::atomic<bool> interrupted{false};
// A signal handler may do very little, so it only stores the flag; the loop in read_main looks at
// it and finish reports it.
extern "C" void on_interrupt(int) { interrupted = true; }

// The loop read_main is waiting in, null at other times, so that a change of the download outside
// the wait quits nothing.
QEventLoop *waiting = nullptr;
QString received;
qint64 received_bytes = 0;
Clock::time_point read_at;

// The bytes the instrument sent for the text: GB2312 has one for ASCII and
// two for every other character.
qint64 gb2312_bytes(const QString &text)
{
    // Two ASCII letters and two Chinese characters, for example, count as 2 + 4 = 6 bytes.
    qint64 bytes = 0;
    for (const QChar c : text)
        bytes += c.unicode() < 0x80 ? 1 : 2;
    return bytes;
}

void take_lines(const QString &lines)
{
    received += lines;
    received_bytes += gb2312_bytes(lines);
}

// True also for a download that got no answer, which is asked separately from the state; without
// it the wait would not end for a silent instrument.
bool over()
{
    const DownloadState state = download_state();
    return state == DownloadState::ended || state == DownloadState::lost || download_unanswered();
}

void on_download_change()
{
    // Nothing to show of a Read that could not open its port.
    if (download_state() != DownloadState::idle)
        progress_update({download_lines(), received_bytes, std::nullopt,
                     std::chrono::duration<double>(clock_now() - read_at).count()});
    if (waiting && over())
        waiting->quit();
}

// The device of the listed instrument port `name` names; empty when none does.
std::string device_named(const QString &name)
{
    std::vector<InstrumentPort> ports;
    com_instrument_ports(ports);
    for (const InstrumentPort &port : ports)
        if (name.toStdString() == port.name || name.toStdString() == port.device)
            return port.device;
    return {};
}

// The text goes out as UTF-8, with its length passed along, so a zero character within it does not
// cut it short.
bool write_text(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return write_standard_output(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

int finish(const ReadOptions &options, const sheet_format *format)
{
    // The interrupt is looked at before the state, since an interrupted download may stand in any
    // state and must still write nothing.
    if (interrupted) {
        progress_message(QCoreApplication::translate("CommandLine", "Interrupted: the download so far is kept, nothing is written"));
        return exit_interrupted;
    }
    // Whatever has neither ended nor been lost counts as unanswered here, because the wait ends
    // only for those three outcomes or an interrupt.
    if (download_state() != DownloadState::ended) {
        progress_message(status_download_text());
        return download_state() == DownloadState::lost ? exit_connection_lost : exit_no_answer;
    }
    progress_line(status_download_text());
    if (options.out.isEmpty() || options.out == u"-") {
        // The marked lines go out as messages and the text itself to standard output, so a pipe
        // receives the text alone. The name "-" stands where a file's name would in each message.
        const QStringList checks = text_checks(received, QStringLiteral("-"));
        if (!checks.isEmpty())
            progress_message(checks.join(u'\n'));
        return write_text(received) ? exit_done : exit_failed;
    }
    // Not strict: a marked line is reported but does not keep the file from being saved, as the
    // download is already made.
    const TextConverted done = convert_text(received, options.out, options.out, *format, false);
    if (!done.messages.isEmpty())
        progress_message(done.messages.join(u'\n'));
    if (done.saved.isEmpty())
        return exit_not_saved;
    progress_line(done.saved);
    return exit_done;
}

} // namespace

std::variant<ReadOptions, QString> read_options(const QStringList &arguments)
{
    ReadOptions options;
    // The index is shared with subcommand_option_value, which moves it onto a value given as the
    // next argument. So in "-o -" the dash is taken as the value and is not looked at as an
    // option.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const SubcommandOption option = subcommand_option(argument);
        const QString &name = option.name;
        if (name == u"--quiet") {
            if (option.value_given)
                return name + QStringLiteral(" takes no value");
            options.quiet = true;
            continue;
        }
        QString *target = name == u"-o"         ? &options.out
                          : name == u"--format" ? &options.format
                          : name == u"--port"   ? &options.port
                                                : nullptr;
        if (!target)
            return argument.startsWith(u'-') ? QStringLiteral("unknown option ") + argument
                                             : QStringLiteral("unexpected argument ") + argument;
        if (const QString wrong = subcommand_option_value(option, arguments, i, *target); !wrong.isEmpty())
            return wrong;
    }
    // An unknown name is refused here, so that format_named in read_main cannot return null for a
    // format that was given.
    if (!options.format.isEmpty() && !format_named(options.format))
        return QStringLiteral("unknown format %1: xls, xlsx or csv").arg(options.format);
    if (!options.format.isEmpty() && (options.out.isEmpty() || options.out == u"-"))
        return QStringLiteral("--format needs -o FILE");
    return options;
}

int read_main(const QStringList &arguments)
{
    const auto parsed = read_options(arguments);
    if (const QString *wrong = std::get_if<QString>(&parsed)) {
        write_standard_error(subcommand_usage_error("read", wrong->toStdString()));
        return exit_usage;
    }
    const ReadOptions &options = std::get<ReadOptions>(parsed);
    // Without --format the file's name decides. When the text is only printed, the format chosen
    // here is not used.
    const sheet_format *format = options.format.isEmpty() ? &format_for(options.out) : format_named(options.format);
    // A port asked for by name is turned into its device before the download is set up, so a wrong
    // name ends the command with nothing started.
    if (!options.port.isEmpty()) {
        const std::string device = device_named(options.port);
        if (device.empty()) {
            write_standard_error(subcommand_usage_error(
                "read", "no port with the instrument's ids is named " + options.port.toStdString()));
            return exit_not_found;
        }
        com_prefer_port(device);
    }

    QObject owner;
    download_build(&owner);
    download_listen(on_download_change);
    // The listener and the sink are in place before download_read, so that no change and no line
    // of the answer comes before there is something to take it.
    text_feed_attach_sink(&owner, take_lines);
    start_thread();
    const auto previous_handler = std::signal(SIGINT, on_interrupt);
    progress_begin(options.quiet);
    read_at = clock_now();
    int status = exit_done;
    if (!download_read()) {
        progress_message(port_status_text(download_port()));
        status = exit_code_for(download_port().result);
    } else {
        QEventLoop loop;
        QTimer interrupt_look;
        QObject::connect(&interrupt_look, &QTimer::timeout, &loop, [&loop] {
            if (interrupted)
                loop.quit();
        });
        // Nothing wakes the loop when the signal comes, so the flag is looked at ten times a
        // second; Ctrl+C is noticed within about 100 milliseconds.
        interrupt_look.start(100);
        waiting = &loop;
        // The download may be over before the loop runs, and a quit made before exec has no
        // effect, so the state is asked first.
        if (!over())
            loop.exec();
        // The loop is a local of this block; the pointer must be cleared before it goes, as the
        // closing below may still report a change.
        waiting = nullptr;
    }
    com_close();
    // The kept file written out and closed before anything is said of it.
    reception_stop();
    text_feed_detach();
    // With the earlier handler back, Ctrl+C during the writing below acts as it did before the
    // command, and no longer sets the flag.
    std::signal(SIGINT, previous_handler);
    // Here exit_done means only that the port was opened; finish finds the real outcome. A port
    // that could not be opened keeps its own status.
    if (status == exit_done)
        status = finish(options, format);
    progress_end();
    return status;
}
