// -h/--help and -V/--version are answered before any window, an option that
// neither the program nor Qt knows is a usage error; every other command line
// goes on to the window unchanged. A subcommand is the first argument, and
// its arguments are read by its own rules.
#include "app/cli_convert.h"
#include "app/cli_read.h"
#include "app/cli_ports.h"
#include "app/command_line.h"

#include <QtTest>

#include <ranges>
#include <string_view>
#include <vector>

// The test tables below hold command lines of this type in their columns, and Qt Test stores and
// fetches column values through Qt's meta-type system, so the type is declared to it here.
Q_DECLARE_METATYPE(std::vector<const char *>)

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before answer() and then runs answer() once for each row. A row holds
    // only what follows the program's name.
    void answer_data()
    {
        using Arguments = std::vector<const char *>;
        QTest::addColumn<Arguments>("arguments");
        QTest::addColumn<QString>("answer");  // the start of the text, empty: the window starts
        QTest::addColumn<int>("status");
        const QString version = QStringLiteral("datamanage " DATAMANAGE_VERSION "\n");
        // Only the beginning of the help, since answer() compares the start of the text.
        // help_says_what_the_program_does() looks at the rest.
        const QString help = QStringLiteral("Usage: datamanage [-h | --help] [-V | --version]");
        const QString unknown = QStringLiteral("datamanage: unknown option ");
        QTest::newRow("no arguments") << Arguments{} << QString() << 0;
        QTest::newRow("--version") << Arguments{"--version"} << version << 0;
        QTest::newRow("-V") << Arguments{"-V"} << version << 0;
        QTest::newRow("--help") << Arguments{"--help"} << help << 0;
        QTest::newRow("-h") << Arguments{"-h"} << help << 0;
        // offscreen is the value of -platform, so the search has to step over both before it meets
        // --version.
        QTest::newRow("after Qt's own options") << Arguments{"-platform", "offscreen", "--version"} << version << 0;
        QTest::newRow("the first of the two decides") << Arguments{"--help", "--version"} << help << 0;
        // Covers the forms a Qt option can take: a value in the next argument, a flag without one,
        // and two dashes with the value after an equals sign. None of them may be reported as
        // unknown.
        QTest::newRow("Qt's options alone")
            << Arguments{"-platform", "offscreen", "-style", "fusion", "-reverse", "--stylesheet=a.qss"} << QString()
            << 0;
        // -V is taken as the window's title here, so no version is printed and the window starts.
        QTest::newRow("a Qt option's value that looks like an option") << Arguments{"-title", "-V"} << QString() << 0;
        QTest::newRow("not an option") << Arguments{"records.txt"} << QString() << 0;
        // The expected text ends with the newline, so the message must name the argument whole and
        // nothing after it. The rows below do the same.
        QTest::newRow("misspelt") << Arguments{"--verison"} << unknown + "--verison\n" << 2;
        // Long options are not completed: a unique beginning such as --vers is as unknown as a
        // misspelling.
        QTest::newRow("abbreviation") << Arguments{"--vers"} << unknown + "--vers\n" << 2;
        QTest::newRow("single dash") << Arguments{"-version"} << unknown + "-version\n" << 2;
        QTest::newRow("with a value") << Arguments{"--version=1"} << unknown + "--version=1\n" << 2;
        QTest::newRow("upper-case H") << Arguments{"-H"} << unknown + "-H\n" << 2;
        // Arguments are judged from left to right, so the error at -x comes before --help is
        // reached. With --help first, the help would be the answer.
        QTest::newRow("the unknown one first") << Arguments{"-x", "--help"} << unknown + "-x\n" << 2;
        QTest::newRow("after Qt's options") << Arguments{"-platform", "offscreen", "-q"} << unknown + "-q\n" << 2;
    }

    void answer()
    {
        QFETCH(std::vector<const char *>, arguments);
        QFETCH(QString, answer);
        QFETCH(int, status);
        // Puts the program's name where main's argv has it. The vector has no closing null
        // pointer, so the count passed below is the only bound of the array.
        arguments.insert(arguments.begin(), "datamanage");
        const auto got = command_line_answer(int(arguments.size()), arguments.data());
        // An empty expected text stands for no answer at all, which leaves the command line to the
        // window. The status column has no meaning in such a row, hence the return.
        if (answer.isEmpty()) {
            QVERIFY(!got);
            return;
        }
        QVERIFY(got);
        // Compares the beginning only, so the rows need not repeat the whole help or usage text.
        // The full text is printed when the check fails.
        QVERIFY2(QString::fromStdString(got->text).startsWith(answer), got->text.c_str());
        QVERIFY(got->text.ends_with('\n'));
        QCOMPARE(got->status, status);
        // The newline before Usage makes sure the usage follows the line with the error. The help,
        // whose text begins with Usage, has status 0 and is not checked here.
        if (status == 2)
            QVERIFY2(QString::fromStdString(got->text).contains("\nUsage: datamanage "), got->text.c_str());
    }

    void help_says_what_the_program_does()
    {
        const char *arguments[] = {"datamanage", "--help"};
        // Kept as a string of its own, because the answer it comes from is gone at the end of this
        // statement. Without an answer, value() throws and the test fails.
        const std::string help = command_line_answer(2, arguments).value().text;
        // The two help_ constants are listed by name, so a change of their wording needs no change
        // here.
        for (const char *part : {"--version", "0483:5740", "Ctrl+O", ".xlsx", "Device not connected",
                                 help_downloads_folder, help_system_notes, "datamanage convert", "--strict",
                                 "datamanage ports [--all]", "  9  a file was not converted"})
            QVERIFY2(help.find(part) != std::string::npos, part);
        // Each piece is viewed in place within help, without a copy. The newline that ends the
        // text yields one last empty piece, which passes. The limit of 80 counts bytes, so a
        // character outside ASCII counts more than once in UTF-8.
        for (const std::string_view line : std::views::split(help, '\n') | std::views::transform([](auto r) {
                                               return std::string_view(r.begin(), r.end());
                                           }))
            QVERIFY2(line.size() <= 80, std::string(line).c_str());
    }

    void subcommand_data()
    {
        using Arguments = std::vector<const char *>;
        QTest::addColumn<Arguments>("arguments");
        QTest::addColumn<QString>("name");  // empty: the window's command line
        QTest::newRow("convert") << Arguments{"convert", "a.txt"} << QStringLiteral("convert");
        QTest::newRow("ports") << Arguments{"ports"} << QStringLiteral("ports");
        QTest::newRow("no arguments") << Arguments{} << QString();
        // The same word further along is no subcommand: Qt's options in front make it a command
        // line of the window.
        QTest::newRow("only as the first") << Arguments{"-platform", "offscreen", "ports"} << QString();
        // The first argument has to equal the name entirely, so a file whose name merely begins
        // with it still goes to the window.
        QTest::newRow("a file named like none") << Arguments{"ports.txt"} << QString();
        QTest::newRow("in another case") << Arguments{"Convert"} << QString();
        QTest::newRow("read") << Arguments{"read", "-o", "-"} << QStringLiteral("read");
    }

    void subcommand()
    {
        QFETCH(std::vector<const char *>, arguments);
        QFETCH(QString, name);
        arguments.insert(arguments.begin(), "datamanage");
        // Gives null when the first argument names no subcommand. The next line turns that into an
        // empty string, so one comparison serves both kinds of row.
        const Subcommand *found = subcommand_of(int(arguments.size()), arguments.data());
        QCOMPARE(found ? QString::fromLatin1(found->name) : QString(), name);
    }

    // The arguments here are those after the word convert, without the program's name, as
    // convert_options() takes them.
    void convert_arguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("wrong");  // the usage error; empty when the options hold
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("out_dir");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("strict");
        QTest::addColumn<bool>("quiet");
        const QStringList none;
        QTest::newRow("one file") << QStringList{"a.txt", "-o", "a.xls"} << QString() << QStringList{"a.txt"}
                                  << "a.xls" << QString() << QString() << false << false;
        // Inputs are gathered from between the options and keep their order: a.txt, then b.txt.
        QTest::newRow("options anywhere")
            << QStringList{"--strict", "a.txt", "--out-dir", "out", "b.txt", "--quiet", "--format", "csv"} << QString()
            << QStringList{"a.txt", "b.txt"} << QString() << "out" << "csv" << true << true;
        QTest::newRow("values after =") << QStringList{"--out-dir=out", "--format=xlsx", "a.txt"} << QString()
                                        << QStringList{"a.txt"} << QString() << "out" << "xlsx" << false << false;
        // After the two dashes, -a.txt is an input although it begins with a dash.
        QTest::newRow("-- ends the options") << QStringList{"-o", "x.csv", "--", "-a.txt"} << QString()
                                             << QStringList{"-a.txt"} << "x.csv" << QString() << QString() << false
                                             << false;
        // -o takes the next argument whatever it looks like. The output is therefore a file named
        // --strict, and the strict flag stays false.
        QTest::newRow("a value that looks like an option") << QStringList{"a.txt", "-o", "--strict"} << QString()
                                                           << QStringList{"a.txt"} << "--strict" << QString()
                                                           << QString() << false << false;
        // Fills in the columns that a refused command line leaves without meaning, since a row
        // needs a value for each column. convert_arguments() returns before it reads them.
        const auto wrong = [&](const char *row, const QStringList &arguments, const char *reason) {
            QTest::newRow(row) << arguments << QString::fromLatin1(reason) << none << QString() << QString()
                               << QString() << false << false;
        };
        wrong("nothing", {}, "no file to convert");
        wrong("no input", {"-o", "a.xls"}, "no file to convert");
        wrong("no output", {"a.txt"}, "-o OUT or --out-dir DIR says where the files go");
        wrong("both outputs", {"a.txt", "-o", "a.xls", "--out-dir", "out"}, "-o and --out-dir exclude each other");
        // The message carries the number of inputs, 2 in this row.
        wrong("-o with several inputs", {"a.txt", "b.txt", "-o", "a.xls"},
              "-o names the file of one input; for 2 inputs, use --out-dir DIR");
        wrong("-o without its value", {"a.txt", "-o"}, "-o needs a value");
        // Nothing after the equals sign counts as a missing value, with the same message as an
        // option at the end of the line.
        wrong("an empty value", {"a.txt", "--out-dir="}, "--out-dir needs a value");
        wrong("given twice", {"a.txt", "-o", "a.xls", "-o", "b.xls"}, "-o is given twice");
        wrong("an unknown format", {"a.txt", "-o", "a.ods", "--format", "ods"}, "unknown format ods: xls, xlsx or csv");
        wrong("a format in capitals", {"a.txt", "-o", "a", "--format", "XLS"}, "unknown format XLS: xls, xlsx or csv");
        wrong("a flag with a value", {"a.txt", "-o", "a.xls", "--strict=yes"}, "--strict takes no value");
        wrong("an unknown option", {"a.txt", "-o", "a.xls", "--force"}, "unknown option --force");
        wrong("a misspelt one", {"a.txt", "--outdir", "out"}, "unknown option --outdir");
        // Unlike the window's command line in answer_data(), a subcommand refuses -platform.
        wrong("Qt's options are the window's", {"a.txt", "-o", "a.xls", "-platform", "offscreen"},
              "unknown option -platform");
    }

    void convert_arguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, wrong);
        // The result holds either the reason for refusal, as a QString, or the options read.
        const auto parsed = convert_options(arguments);
        if (!wrong.isEmpty()) {
            QVERIFY2(std::holds_alternative<QString>(parsed), qPrintable(wrong));
            QCOMPARE(std::get<QString>(parsed), wrong);
            return;
        }
        // A refusal that was not expected fails with its own reason, and the return within QFAIL
        // keeps std::get below from throwing.
        if (const QString *refused = std::get_if<QString>(&parsed))
            QFAIL(qPrintable(*refused));
        const ConvertOptions &options = std::get<ConvertOptions>(parsed);
        // QTEST compares with the current row's value in the column of that name.
        QTEST(options.inputs, "inputs");
        QTEST(options.out, "out");
        QTEST(options.out_dir, "out_dir");
        QTEST(options.format, "format");
        QTEST(options.strict, "strict");
        QTEST(options.quiet, "quiet");
    }

    void read_arguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("wrong");  // the usage error; empty when the options hold
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("quiet");
        // No argument is required here, whereas convert refuses an empty list.
        QTest::newRow("nothing: the text printed") << QStringList{} << QString() << QString() << QString()
                                                   << QString() << false;
        // The dash is kept in out as it was given, not turned into an empty name.
        QTest::newRow("standard output") << QStringList{"-o", "-", "--quiet"} << QString() << "-" << QString()
                                         << QString() << true;
        QTest::newRow("every option, values after =")
            << QStringList{"--port=COM3", "-o", "a.dat", "--format=csv"} << QString() << "a.dat" << "csv" << "COM3"
            << false;
        const auto wrong = [&](const char *row, const QStringList &arguments, const char *reason) {
            QTest::newRow(row) << arguments << QString::fromLatin1(reason) << QString() << QString() << QString()
                               << false;
        };
        wrong("a file without -o", {"a.xls"}, "unexpected argument a.xls");
        wrong("a format without a file", {"--format", "csv"}, "--format needs -o FILE");
        // Standard output does not count as a file, so -o with a dash does not satisfy --format.
        wrong("a format for standard output", {"-o", "-", "--format", "csv"}, "--format needs -o FILE");
        wrong("an unknown format", {"-o", "a", "--format", "ods"}, "unknown format ods: xls, xlsx or csv");
        wrong("a port without its name", {"--port"}, "--port needs a value");
        wrong("given twice", {"-o", "a.xls", "-o", "b.xls"}, "-o is given twice");
        wrong("a flag with a value", {"--quiet=1"}, "--quiet takes no value");
        // Each subcommand knows its own options only: convert accepts --strict, read does not.
        wrong("convert's option", {"--strict"}, "unknown option --strict");
    }

    void read_arguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, wrong);
        const auto parsed = read_options(arguments);
        if (!wrong.isEmpty()) {
            QVERIFY2(std::holds_alternative<QString>(parsed), qPrintable(wrong));
            QCOMPARE(std::get<QString>(parsed), wrong);
            return;
        }
        if (const QString *refused = std::get_if<QString>(&parsed))
            QFAIL(qPrintable(*refused));
        const ReadOptions &options = std::get<ReadOptions>(parsed);
        QTEST(options.out, "out");
        QTEST(options.format, "format");
        QTEST(options.port, "port");
        QTEST(options.quiet, "quiet");
    }

    void ports_arguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("wrong");
        QTest::addColumn<bool>("all");
        QTest::newRow("none") << QStringList{} << QString() << false;
        QTest::newRow("--all") << QStringList{"--all"} << QString() << true;
        QTest::newRow("an unknown option") << QStringList{"-a"} << "unknown option -a" << false;
        // A bare word gets a message of its own, different from the one for an unknown option.
        QTest::newRow("a port's name") << QStringList{"ttyACM0"} << "takes no file or name: ttyACM0" << false;
    }

    void ports_arguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, wrong);
        const auto parsed = ports_options(arguments);
        if (!wrong.isEmpty()) {
            QVERIFY(std::holds_alternative<QString>(parsed));
            QCOMPARE(std::get<QString>(parsed), wrong);
            return;
        }
        QVERIFY(std::holds_alternative<PortsOptions>(parsed));
        QTEST(std::get<PortsOptions>(parsed).all, "all");
    }

    void a_usage_error_names_the_subcommand_and_its_usage()
    {
        // Compares the whole text, down to the last newline: the error with the subcommand's name,
        // that subcommand's usage alone, and the pointer to the full help.
        QCOMPARE(subcommand_usage_error("ports", "unknown option -a"),
                 std::string("datamanage ports: unknown option -a\nUsage: datamanage ports [--all]\n"
                             "Try 'datamanage --help' for more.\n"));
    }
};

// Runs with a QCoreApplication, so the test needs no display. The tests call the parsing functions
// directly and open no window.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "test_command_line.moc"
