// A main window that the system does not make ends the program with a line
// on standard error and a failure status, at once, instead of leaving it
// running unseen.
#include "support/beside_test.h"

#include <QProcess>
#include <QTest>

class WindowFailureTest : public QObject {
    Q_OBJECT
private slots:
    void the_program_says_so_and_ends()
    {
        QProcess program;
        program.start(beside_test(WINDOW_NEVER_COMES), {});
        QVERIFY(program.waitForStarted());
        QVERIFY2(program.waitForFinished(30000), "still running without a window");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE_NE(program.exitCode(), 0);
        QVERIFY(program.readAllStandardError().contains("the main window could not be created\n"));
    }
};

QTEST_GUILESS_MAIN(WindowFailureTest)
#include "test_window_failure.moc"
