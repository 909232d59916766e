// -h/--help and -V/--version are answered before any window, an option that
// neither the program nor Qt knows is a usage error; every other command line
// goes on to the window unchanged.
#include "app/command_line.h"

#include <QtTest>

#include <ranges>
#include <string_view>
#include <vector>

// Lets a QVariant carry the argument list, as a QtTest data column requires.
Q_DECLARE_METATYPE(std::vector<const char *>)

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the arguments without the program name, the expected start of the answer and
    // the exit status. Column names and types must match the QFETCH lines in answer().
    void answer_data()
    {
        using Arguments = std::vector<const char *>;
        QTest::addColumn<Arguments>("arguments");
        QTest::addColumn<QString>("answer");  // the start of the text, empty: the window starts
        QTest::addColumn<int>("status");
        // The closing newline matters because answers are compared by prefix: it pins the whole
        // version line, not just its beginning.
        const QString version = QStringLiteral("datamanage " DATAMANAGE_VERSION "\n");
        const QString help = QStringLiteral("Usage: datamanage [-h | --help] [-V | --version]");
        const QString unknown = QStringLiteral("datamanage: unknown option ");
        QTest::newRow("no arguments") << Arguments{} << QString() << 0;
        QTest::newRow("--version") << Arguments{"--version"} << version << 0;
        QTest::newRow("-V") << Arguments{"-V"} << version << 0;
        QTest::newRow("--help") << Arguments{"--help"} << help << 0;
        QTest::newRow("-h") << Arguments{"-h"} << help << 0;
        // The value "offscreen" has to be skipped along with its option for --version to be
        // reached.
        QTest::newRow("after Qt's own options") << Arguments{"-platform", "offscreen", "--version"} << version << 0;
        QTest::newRow("the first of the two decides") << Arguments{"--help", "--version"} << help << 0;
        QTest::newRow("Qt's options alone")
            << Arguments{"-platform", "offscreen", "-style", "fusion", "-reverse", "--stylesheet=a.qss"} << QString()
            << 0;
        // Here -V is the title, so it must not bring up the version.
        QTest::newRow("a Qt option's value that looks like an option") << Arguments{"-title", "-V"} << QString() << 0;
        QTest::newRow("not an option") << Arguments{"records.txt"} << QString() << 0;
        // The expected text repeats the argument in full up to the newline, and usage errors carry
        // status 2.
        QTest::newRow("misspelt") << Arguments{"--verison"} << unknown + "--verison\n" << 2;
        QTest::newRow("abbreviation") << Arguments{"--vers"} << unknown + "--vers\n" << 2;
        QTest::newRow("single dash") << Arguments{"-version"} << unknown + "-version\n" << 2;
        QTest::newRow("with a value") << Arguments{"--version=1"} << unknown + "--version=1\n" << 2;
        QTest::newRow("upper-case H") << Arguments{"-H"} << unknown + "-H\n" << 2;
        // Arguments count in order: the unknown -x wins although a valid --help follows.
        QTest::newRow("the unknown one first") << Arguments{"-x", "--help"} << unknown + "-x\n" << 2;
        QTest::newRow("after Qt's options") << Arguments{"-platform", "offscreen", "-q"} << unknown + "-q\n" << 2;
    }

    void answer()
    {
        QFETCH(std::vector<const char *>, arguments);
        QFETCH(QString, answer);
        QFETCH(int, status);
        // The program name takes index 0, as in main's argv.
        arguments.insert(arguments.begin(), "datamanage");
        const auto got = command_line_answer(int(arguments.size()), arguments.data());
        // Every string starts with an empty one, so the prefix check below would prove nothing for
        // these rows. They require that there be no answer at all, and their status column goes
        // unchecked.
        if (answer.isEmpty()) {
            QVERIFY(!got);
            return;
        }
        QVERIFY(got);
        QVERIFY2(QString::fromStdString(got->text).startsWith(answer), got->text.c_str());
        QVERIFY(got->text.ends_with('\n'));
        QCOMPARE(got->status, status);
        // The leading newline in the searched text makes the usage line start a line of its own
        // after the error message.
        if (status == 2)
            QVERIFY2(QString::fromStdString(got->text).contains("\nUsage: datamanage "), got->text.c_str());
    }

    void help_says_what_the_program_does()
    {
        const char *arguments[] = {"datamanage", "--help"};
        const std::string help = command_line_answer(2, arguments).value().text;
        // Spot checks on the help's content; a failure prints the part that was not found.
        for (const char *part : {"--version", "0483:5740", "Ctrl+O", ".xlsx", "Device not connected",
                                 help_downloads_folder, help_system_notes})
            QVERIFY2(help.find(part) != std::string::npos, part);
        // The pieces are views into help, which therefore has to outlive the loop. A newline at
        // the end yields one last empty piece, which passes. The limit counts bytes, so a
        // non-ASCII character in UTF-8 takes more than one of the 80.
        for (const std::string_view line : std::views::split(help, '\n') | std::views::transform([](auto r) {
                                               return std::string_view(r.begin(), r.end());
                                           }))
            QVERIFY2(line.size() <= 80, std::string(line).c_str());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "test_command_line.moc"
