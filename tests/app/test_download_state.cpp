// The download's state table: what each event makes of each state.
#include "app/download.h"

#include <QtTest>

Q_DECLARE_METATYPE(DownloadState)
Q_DECLARE_METATYPE(DownloadEvent)

namespace {

using S = DownloadState;
using E = DownloadEvent;

struct Row {
    const char *name;
    S from;
    E event;
    S to;
};

const Row rows[] = {
    // Read starts afresh from anywhere; a port that cannot be opened ends in idle.
    {"read from idle", S::idle, E::read_opened, S::waiting_for_quiet},
    {"read during an answer", S::receiving, E::read_opened, S::waiting_for_quiet},
    {"read after a lost port", S::lost, E::read_opened, S::waiting_for_quiet},
    {"read fails during an answer", S::receiving, E::read_failed, S::idle},
    // The command goes out only from the wait for a quiet line.
    {"sent after the quiet wait", S::waiting_for_quiet, E::sent, S::asked},
    {"sent while idle changes nothing", S::idle, E::sent, S::idle},
    // Lines: before the command they belong to an earlier answer.
    {"first line", S::asked, E::line, S::receiving},
    {"more lines", S::receiving, E::line, S::receiving},
    {"line while waiting for quiet", S::waiting_for_quiet, E::line, S::waiting_for_quiet},
    {"late bytes go on with an ended answer", S::ended, E::line, S::receiving},
    {"lines on their way after a failure", S::lost, E::line, S::lost},
    {"line after a Clear past the end", S::idle, E::line, S::receiving},
    // The quiet end.
    {"answer over", S::receiving, E::answer_over, S::ended},
    {"quiet without an answer stays asked", S::asked, E::answer_over, S::asked},
    {"quiet while idle", S::idle, E::answer_over, S::idle},
    // The port fails.
    {"port fails while waiting", S::waiting_for_quiet, E::port_failed, S::lost},
    {"port fails when asked", S::asked, E::port_failed, S::lost},
    {"port fails while receiving", S::receiving, E::port_failed, S::lost},
    {"port fails after the end", S::ended, E::port_failed, S::ended},
    // Open ends every download.
    {"open while waiting", S::waiting_for_quiet, E::opened, S::idle},
    {"open while receiving", S::receiving, E::opened, S::idle},
    {"open after a lost port", S::lost, E::opened, S::idle},
    // Clear: a running download goes on, a finished one is forgotten.
    {"clear while waiting", S::waiting_for_quiet, E::cleared, S::waiting_for_quiet},
    {"clear when asked", S::asked, E::cleared, S::asked},
    {"clear while receiving", S::receiving, E::cleared, S::receiving},
    {"clear after the end", S::ended, E::cleared, S::idle},
    {"clear after a lost port", S::lost, E::cleared, S::idle},
};

} // namespace

class DownloadStateTest : public QObject {
    Q_OBJECT

private slots:
    void table_data()
    {
        QTest::addColumn<DownloadState>("from");
        QTest::addColumn<DownloadEvent>("event");
        QTest::addColumn<DownloadState>("to");
        for (const Row &row : rows)
            QTest::newRow(row.name) << row.from << row.event << row.to;
    }

    void table()
    {
        QFETCH(DownloadState, from);
        QFETCH(DownloadEvent, event);
        QFETCH(DownloadState, to);
        QCOMPARE(int(download_next(from, event)), int(to));
    }
};

QTEST_MAIN(DownloadStateTest)
#include "test_download_state.moc"
