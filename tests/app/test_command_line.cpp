// --version and --help are answered before any window; every other command
// line goes on to the window unchanged.
#include "app/command_line.h"

#include <QtTest>

#include <vector>

Q_DECLARE_METATYPE(std::vector<const char *>)

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void answer_data()
    {
        QTest::addColumn<std::vector<const char *>>("arguments");
        QTest::addColumn<QString>("answer");  // the start of the text, empty: the window starts
        const QString version = QStringLiteral("datamanage " DATAMANAGE_VERSION "\n");
        const QString help = QStringLiteral("Usage: datamanage [--help | --version]\n");
        QTest::newRow("no arguments") << std::vector<const char *>{} << QString();
        QTest::newRow("--version") << std::vector<const char *>{"--version"} << version;
        QTest::newRow("--help") << std::vector<const char *>{"--help"} << help;
        QTest::newRow("after Qt's own options") << std::vector<const char *>{"-platform", "offscreen", "--version"}
                                                << version;
        QTest::newRow("the first of the two decides") << std::vector<const char *>{"--help", "--version"} << help;
        QTest::newRow("Qt's options alone") << std::vector<const char *>{"-platform", "offscreen"} << QString();
        QTest::newRow("abbreviation") << std::vector<const char *>{"--vers"} << QString();
        QTest::newRow("single dash") << std::vector<const char *>{"-version"} << QString();
        QTest::newRow("with a value") << std::vector<const char *>{"--version=1"} << QString();
    }

    void answer()
    {
        QFETCH(std::vector<const char *>, arguments);
        QFETCH(QString, answer);
        arguments.insert(arguments.begin(), "datamanage");
        const auto got = command_line_answer(int(arguments.size()), arguments.data());
        if (answer.isEmpty()) {
            QVERIFY(!got);
            return;
        }
        QVERIFY(got);
        QVERIFY2(QString::fromStdString(*got).startsWith(answer), got->c_str());
        QVERIFY(got->ends_with('\n'));
    }

    void help_names_both_options()
    {
        const char *arguments[] = {"datamanage", "--help"};
        const std::string help = command_line_answer(2, arguments).value();
        QVERIFY(help.find("--version") != std::string::npos);
        QVERIFY(help.find("0483:5740") != std::string::npos);
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "test_command_line.moc"
