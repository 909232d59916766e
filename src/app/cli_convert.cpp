/*
 * Turns text files into .xls, .xlsx or .csv files from the command line. The arguments are parsed
 * and checked as a whole, then made into one job per input; worker threads convert the jobs in
 * whatever order they finish, and the main thread reports them in input order. Both sides meet in
 * one vector of optional results, indexed like the jobs and guarded by a mutex and a condition
 * variable. A refused input, a --strict stop or a failed save travels as messages beside an empty
 * saved text, and that emptiness decides the exit status.
 */
#include "app/cli_convert.h"

#include "app/command_line.h"
#include "app/exit_codes.h"
#include "app/open_text.h"
#include "app/progress.h"
#include "com/standard_streams.h"
#include "export/line_checks.h"
#include "export/save_workbook.h"
#include "export/sheet_format.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

namespace {

struct named_format {
    const char *name;
    const sheet_format *format;
};
// The entries point at the shared format objects themselves, which matters because convert_text
// recognises .xlsx by address. The list of names in convert_options' error text is written by hand
// and has to follow this table.
const named_format formats[] = {{"xls", &format_xls}, {"xlsx", &format_xlsx}, {"csv", &format_csv}};

// libxlsxwriter dates each workbook through gmtime(), whose one result every
// thread shares: .xlsx files are made one at a time (the others' reading and
// checking goes on beside).
std::mutex xlsx_lock;

// Thousands separated, the same in every language, as the status line has them.
QString grouped(qsizetype n)
{
    QLocale locale = QLocale::c();
    // The C locale leaves group separators out unless told otherwise; the default options bring
    // them back, so 65535 becomes 65,535.
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale.toString(n);
}

struct job {
    QString input;
    QString shown;   // the input as the messages name it
    QString output;
    // Null in the empty job of an input that was answered without converting, so such a job must
    // not reach convert().
    const sheet_format *format;
    bool strict;
};

struct converted {
    QStringList messages;  // the checks, then a failure, for standard error
    QString saved;         // what was written, for the line per file; empty when nothing was
    // Stays 0 when the file was refused on opening.
    qint64 lines = 0;      // of the file's text, for the progress
};

// What the status line says after a Save of the window.
QString saved_text(const save_outcome &outcome, const QString &path)
{
    const QString where = QDir::toNativeSeparators(path);
    // Both values go in through one arg() call, so a path that itself holds %1 is not taken for a
    // place to fill in.
    QString text = outcome.records == 1
                       ? QCoreApplication::translate("Status", "Saved 1 record to %1").arg(where)
                       : QCoreApplication::translate("Status", "Saved %1 records to %2").arg(grouped(outcome.records), where);
    if (outcome.lines_without_row == 1)
        text += QCoreApplication::translate("Status", " — 1 line gave no row");
    else if (outcome.lines_without_row > 1)
        text += QCoreApplication::translate("Status", " — %1 lines gave no row").arg(grouped(outcome.lines_without_row));
    return text;
}

} // namespace

// Matches the exact lower-case name and returns null for any other, which is how convert_options
// finds an unknown --format.
const sheet_format *format_named(const QString &name)
{
    for (const named_format &known : formats)
        if (name == QLatin1String(known.name))
            return known.format;
    return nullptr;
}

QStringList text_checks(const QString &text, const QString &shown)
{
    QStringList messages;
    for (const flagged_line &line : check_text(text))
        for (const QString &reason : fault_reasons(line.check, line.first_with_number).split(u'\n'))
            messages << QStringLiteral("%1:%2: %3").arg(shown, QString::number(line.line + 1), reason);
    return messages;
}

// Checks the text first and saves it second, so the messages about its lines are returned whether
// or not a file gets written. Several threads may be in here at once, each with its own output.
TextConverted convert_text(const QString &text, const QString &shown, const QString &output,
                           const sheet_format &format, bool strict)
{
    TextConverted result;
    const std::vector<flagged_line> flagged_lines = check_text(text);
    const qsizetype flagged = qsizetype(flagged_lines.size());
    for (const flagged_line &line : flagged_lines)
        for (const QString &reason : fault_reasons(line.check, line.first_with_number).split(u'\n'))
            result.messages << QStringLiteral("%1:%2: %3").arg(shown, QString::number(line.line + 1), reason);
    // Returning before the save leaves an output file of an earlier run as it was.
    if (strict && flagged > 0) {
        result.messages << shown + QStringLiteral(": ") +
                               (flagged == 1 ? QCoreApplication::translate("CommandLine", "not converted: 1 line needs a look (--strict)")
                                             : QCoreApplication::translate("CommandLine", "not converted: %1 lines need a look (--strict)").arg(grouped(flagged)));
        return result;
    }
    // Save's echo is the window's diagnostic; here the messages say it all.
    std::ostream nowhere(nullptr);
    // Starts unlocked and is taken for .xlsx only. It is held until the function returns, so it
    // covers the save but not the checking above.
    std::unique_lock one_xlsx(xlsx_lock, std::defer_lock);
    if (&format == &format_xlsx)
        one_xlsx.lock();
    const save_outcome outcome = save_text_as_workbook(text, output, format, nowhere);
    if (!outcome.written) {
        // A failure that belongs to a line is named with it. This number is shown as it comes,
        // without the 1 that the checks' line numbers need.
        const QString where = outcome.failure.line > 0
                                  ? QStringLiteral("%1:%2").arg(shown, QString::number(outcome.failure.line))
                                  : shown;
        result.messages << where + QStringLiteral(": ") +
                               QCoreApplication::translate("Status", "Not saved: %1").arg(outcome.failure.shown);
        return result;
    }
    result.saved = shown + QStringLiteral(": ") + saved_text(outcome, output);
    return result;
}

namespace {

converted convert(const job &file)
{
    converted result;
    const OpenedFile opened = opened_file(file.input);
    if (!opened.refusal.isEmpty()) {
        result.messages << file.shown + QStringLiteral(": ") + opened.refusal;
        return result;
    }
    // A last line without a line feed counts too: "a\nb" and "a\nb\n" both give 2, an empty text
    // 0.
    result.lines = opened.text.count(u'\n') + (opened.text.endsWith(u'\n') || opened.text.isEmpty() ? 0 : 1);
    TextConverted done = convert_text(opened.text, file.shown, file.output, *file.format, file.strict);
    result.messages = std::move(done.messages);
    result.saved = std::move(done.saved);
    return result;
}

// The jobs of the inputs. An input whose file an earlier one's already is
// answered at once, and its job is left empty.
std::vector<job> jobs_of(const ConvertOptions &options, std::vector<std::optional<converted>> &answered)
{
    // Grows in step with `answered`, one entry each per input, so that one index serves both.
    std::vector<job> jobs;
    QHash<QString, QString> taken;  // output file, the input that writes it
    for (const QString &input : options.inputs) {
        // --format wins over the ending of -o. With -o alone the name stays empty and the format
        // follows from the output's name; with --out-dir alone it is xls.
        const QString name = options.format.isEmpty() && options.out.isEmpty() ? QStringLiteral("xls") : options.format;
        // Only the last ending is replaced: day.1.txt becomes day.1.xls. Inputs from different
        // folders can therefore end up with the same output, which the check below catches.
        const QString output =
            options.out.isEmpty() ? QDir(options.out_dir).filePath(QFileInfo(input).completeBaseName() + u'.' + name)
                                  : options.out;
        const sheet_format *format = name.isEmpty() ? &format_for(output) : format_named(name);
        const QString shown = QDir::toNativeSeparators(input);
        // Absolute and cleaned, so that out/a.xls and ./out/a.xls count as one file.
        const QString key = QDir::cleanPath(QFileInfo(output).absoluteFilePath());
        if (const auto earlier = taken.constFind(key); earlier != taken.cend()) {
            converted refused;
            refused.messages << shown + QStringLiteral(": ") +
                                    QCoreApplication::translate("CommandLine", "not converted: %1 is the file of %2 already")
                                        .arg(QDir::toNativeSeparators(output), *earlier);
            answered.emplace_back(std::move(refused));
            // The empty job keeps the later inputs at their own index.
            jobs.push_back({});
            continue;
        }
        taken.insert(key, shown);
        answered.emplace_back();
        jobs.push_back({input, shown, output, format, options.strict});
    }
    return jobs;
}

} // namespace

// Gives the options, or the text of the first error found. jobs_of and convert_main rely on what
// is checked here: at least one input, exactly one of -o and --out-dir, a single input with -o,
// and a known format or none.
std::variant<ConvertOptions, QString> convert_options(const QStringList &arguments)
{
    ConvertOptions options;
    bool inputs_only = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // A lone "-" counts as an input, and after "--" so does everything else, even a name that
        // begins with a dash.
        if (inputs_only || !argument.startsWith(u'-') || argument == u"-") {
            options.inputs << argument;
            continue;
        }
        if (argument == u"--") {
            inputs_only = true;
            continue;
        }
        const SubcommandOption option = subcommand_option(argument);
        const QString &name = option.name;
        if (name == u"--strict" || name == u"--quiet") {
            if (option.value_given)
                return name + QStringLiteral(" takes no value");
            (name == u"--strict" ? options.strict : options.quiet) = true;
            continue;
        }
        // Null means that no option has this name.
        QString *target = name == u"-o"          ? &options.out
                          : name == u"--out-dir" ? &options.out_dir
                          : name == u"--format"  ? &options.format
                                                 : nullptr;
        if (!target)
            return QStringLiteral("unknown option ") + argument;
        if (const QString wrong = subcommand_option_value(option, arguments, i, *target); !wrong.isEmpty())
            return wrong;
    }
    if (options.inputs.isEmpty())
        return QStringLiteral("no file to convert");
    if (!options.out.isEmpty() && !options.out_dir.isEmpty())
        return QStringLiteral("-o and --out-dir exclude each other");
    if (options.out.isEmpty() && options.out_dir.isEmpty())
        return QStringLiteral("-o OUT or --out-dir DIR says where the files go");
    if (!options.out.isEmpty() && options.inputs.size() > 1)
        return QStringLiteral("-o names the file of one input; for %1 inputs, use --out-dir DIR")
            .arg(options.inputs.size());
    if (!options.format.isEmpty() && !format_named(options.format))
        return QStringLiteral("unknown format %1: xls, xlsx or csv").arg(options.format);
    return options;
}

int convert_main(const QStringList &arguments)
{
    const auto parsed = convert_options(arguments);
    if (const QString *wrong = std::get_if<QString>(&parsed)) {
        write_standard_error(subcommand_usage_error("convert", wrong->toStdString()));
        return exit_usage;
    }
    const ConvertOptions &options = std::get<ConvertOptions>(parsed);
    if (!options.out_dir.isEmpty())
        QDir().mkpath(options.out_dir);  // a folder that cannot be made fails each file's Save, with the reason

    std::vector<std::optional<converted>> results;
    const std::vector<job> jobs = jobs_of(options, results);
    // A copy made before the threads start, which they can read without the lock. They could not
    // ask `results` instead, since the main thread empties its entries as it reports them.
    std::vector<char> answered(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i)
        answered[i] = results[i].has_value();
    // The files are independent: converted side by side, told in their order.
    std::mutex lock;
    std::condition_variable done;
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // The atomic counter hands each index to one worker only, and a worker ends when it draws
        // one past the last job.
        for (std::size_t i; (i = next++) < jobs.size();) {
            if (answered[i])
                continue;
            converted result = convert(jobs[i]);
            {
                // Held only to store the result, not during the conversion, so the workers do not
                // wait for each other's files.
                std::lock_guard held(lock);
                results[i] = std::move(result);
            }
            done.notify_all();
        }
    };
    // hardware_concurrency() may return 0, hence the lower bound of 1. With 8 cores and 3 files
    // there are 3 workers. The upper bound is at least 1 because an empty list of inputs was
    // refused earlier; clamp needs that.
    const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, jobs.size());
    // Declared after everything the workers refer to, so the jthreads are joined before any of it
    // is destroyed.
    std::vector<std::jthread> threads;
    for (std::size_t n = 0; n < workers; ++n)
        threads.emplace_back(work);

    // The progress of the batch counts the inputs' bytes, whose sum is known.
    progress_state progress;
    progress.total_bytes = 0;
    // An empty job has no file and adds 0 here, and again 0 when it is reported, so the sum still
    // comes out even.
    for (const job &file : jobs)
        *progress.total_bytes += QFileInfo(file.input).size();
    QElapsedTimer clock;
    clock.start();
    progress_begin(options.quiet);
    int status = exit_done;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        converted result;
        {
            std::unique_lock held(lock);
            // Waits for this very index, even when later files are finished already. The condition
            // is tested under the lock the workers store with, so a result that came before the
            // wait is not missed.
            done.wait(held, [&] { return results[i].has_value(); });
            result = std::move(*results[i]);
            results[i].reset();
        }
        if (!result.messages.isEmpty())
            progress_message(result.messages.join(u'\n'));
        // One file that was not saved settles the exit status, but the remaining files are still
        // converted and reported.
        if (result.saved.isEmpty())
            status = exit_not_saved;
        else
            progress_line(result.saved);
        progress.lines += result.lines;
        progress.bytes += QFileInfo(jobs[i].input).size();
        progress.seconds = double(clock.nsecsElapsed()) / 1e9;
        // After the last file progress_end() follows at once, so no further update is drawn.
        if (i + 1 < jobs.size())
            progress_update(progress);
    }
    progress_end();
    return status;
}
