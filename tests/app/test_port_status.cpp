// What the status line says of Read's attempt on the instrument's port, case
// by case, in English and under zh_CN; the tooltip with the USB device's own
// name and the full remedy.
#include "app/port_status.h"
#include "app/translations.h"

#include <QtTest>

// Builds port reports by hand and compares the status text and the tooltip made from them, with no
// window and no port. The declaration lets a PortReport travel in a QVariant, which the data
// columns need. Each row is checked in English first, then translations are installed and the same
// report is asked for again. That order holds only because cleanup() removes the translations
// after each row.
Q_DECLARE_METATYPE(PortReport)

namespace {

// Defaults describe one instrument, no remedy and none plugged in lately, so a row names only what
// differs. The remedy's two values are whether the udev rule is installed and the group to join.
PortReport report(PortResult result, PortRemedy remedy = {}, int instruments = 1, bool newest = false)
{
    PortReport port;
    port.result = result;
    // With no port found, there is no device to name, and these fields keep their defaults.
    if (result != PortResult::not_found) {
        port.device = "/dev/ttyACM0";
        port.name = "ttyACM0";
        port.instruments = instruments;
        // Must agree with the count: 2 gives "ttyACM0, ttyACM1". A count above 2 would still name
        // only two.
        port.names = instruments > 1 ? "ttyACM0, ttyACM1" : "ttyACM0";
        port.newest = newest;
    }
    port.reason = result == PortResult::failed ? "Input/output error" : "";
    port.remedy = remedy;
    return port;
}

} // namespace

class PortStatusTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after a failed row too, so a failure under Chinese does not spoil the English
    // comparison of the next row.
    void cleanup() { translations_remove(); }

    void text_data()
    {
        QTest::addColumn<PortReport>("port");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        using R = PortResult;
        QTest::newRow("no port with the ids")
            << report(R::not_found) << "Instrument not found — is it plugged in and switched on?"
            << "未找到仪器：请确认仪器已插好并已开机";
        // Both remedies are known here, and the rule wins: the status advises plugging in again
        // and leaves the group to the tooltip.
        QTest::newRow("refused, the rule installed")
            << report(R::refused, {true, "dialout"})
            << "The instrument is on ttyACM0, but you may not open it — unplug it and plug it in again"
            << "仪器位于 ttyACM0，但您无权打开它：请拔下仪器后重新插上";
        QTest::newRow("refused, a group to join")
            << report(R::refused, {false, "dialout"})
            << "The instrument is on ttyACM0, but you may not open it — join the group dialout, then log in again"
            << "仪器位于 ttyACM0，但您无权打开它：请加入用户组 dialout 后重新登录";
        // An empty remedy, neither rule nor group, leads to the administrator.
        QTest::newRow("refused, no remedy of ours")
            << report(R::refused) << "The instrument is on ttyACM0, but you may not open it — ask the administrator for access"
            << "仪器位于 ttyACM0，但您无权打开它：请向系统管理员申请访问权限";
        QTest::newRow("busy") << report(R::busy)
                              << "ttyACM0 is in use by another program — close it and press Read again"
                              << "ttyACM0 正被其他程序占用：请关闭该程序后再按“读取记录”";
        // The system's reason is put in as it comes, so it stays English within the Chinese text.
        QTest::newRow("another failure") << report(R::failed) << "Cannot open ttyACM0: Input/output error"
                                         << "无法打开 ttyACM0：Input/output error";
        QTest::newRow("opened") << report(R::opened) << "Waiting for the instrument on ttyACM0…"
                                << "正在 ttyACM0 上等待仪器应答……";
        // Differs from the next row only in the newest flag, which decides between "the first" and
        // "the one plugged in last".
        QTest::newRow("two instruments")
            << report(R::opened, {}, 2)
            << "Waiting for the instrument on ttyACM0… (2 instruments found: ttyACM0, ttyACM1; reading the first)"
            << "正在 ttyACM0 上等待仪器应答…… （找到 2 台仪器：ttyACM0, ttyACM1，正在读取第一台）";
        QTest::newRow("two instruments, one plugged in while the program ran")
            << report(R::opened, {}, 2, true)
            << "Waiting for the instrument on ttyACM0… (2 instruments found: ttyACM0, ttyACM1; reading the one "
               "plugged in last)"
            << "正在 ttyACM0 上等待仪器应答…… （找到 2 台仪器：ttyACM0, ttyACM1，正在读取最后插入的一台）";
        // The count of instruments is told only while waiting; a busy port gives the same text as
        // with one instrument.
        QTest::newRow("two, the first busy")
            << report(R::busy, {}, 2) << "ttyACM0 is in use by another program — close it and press Read again"
            << "ttyACM0 正被其他程序占用：请关闭该程序后再按“读取记录”";
    }

    void text()
    {
        QFETCH(PortReport, port);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        // Must come before the translations are installed, as the same call then answers in
        // Chinese.
        QCOMPARE(port_status_text(port), english);
        translations_install(true);
        QCOMPARE(port_status_text(port), chinese);
        // No status ends as a sentence does.
        QVERIFY(!chinese.endsWith(u'。'));
    }

    void tooltip_data()
    {
        QTest::addColumn<PortReport>("port");
        QTest::addColumn<QStringList>("lines");
        PortReport named = report(PortResult::opened);
        named.product = "STM32 Virtual ComPort";
        named.manufacturer = "STMicroelectronics";
        // Copied after both names are set, so that clearing the manufacturer leaves the product
        // alone.
        PortReport product_only = named;
        product_only.manufacturer.clear();
        PortReport refused_named = named;
        // Only the result and remedy change; the device's names stay, so the tooltip has both
        // kinds of line to show.
        refused_named.result = PortResult::refused;
        refused_named.remedy = {true, "dialout"};
        const QString rule = "The datamanage udev rule gives the user at the seat access to the instrument when it "
                             "is plugged in.";
        const QString group = "Members of the group dialout may open /dev/ttyACM0: sudo usermod -aG dialout $USER, "
                              "then log out and in again.";
        // No USB names and no refusal: the expected lines join to an empty string, so the tooltip
        // must be empty.
        QTest::newRow("nothing known") << report(PortResult::opened) << QStringList{};
        QTest::newRow("product and manufacturer")
            << named << QStringList{"USB device on ttyACM0: STM32 Virtual ComPort, STMicroelectronics"};
        QTest::newRow("product only") << product_only
                                      << QStringList{"USB device on ttyACM0: STM32 Virtual ComPort"};
        // The order counts, since the lines are joined and compared as one string: device, rule,
        // group.
        QTest::newRow("refused: the device and both remedies")
            << refused_named << QStringList{"USB device on ttyACM0: STM32 Virtual ComPort, STMicroelectronics", rule, group};
        QTest::newRow("refused: the group only") << report(PortResult::refused, {false, "dialout"}) << QStringList{group};
        // The tooltip gives the full path /dev/ttyACM0 where the status has the short name.
        QTest::newRow("refused: no remedy of ours")
            << report(PortResult::refused)
            << QStringList{"Ask the administrator for read and write access to /dev/ttyACM0."};
        QTest::newRow("busy: no remedy beyond the status") << report(PortResult::busy) << QStringList{};
    }

    void tooltip()
    {
        QFETCH(PortReport, port);
        QFETCH(QStringList, lines);
        QCOMPARE(port_status_tooltip(port), lines.join('\n'));
        translations_install(true);
        // The Chinese wording is not spelled out here, only its shape: 3 lines must give 2 line
        // breaks. The empty case is set apart because its size less one would be -1.
        QCOMPARE(port_status_tooltip(port).count('\n'), lines.isEmpty() ? 0 : lines.size() - 1);
        // A tooltip equal to the English one would mean that nothing was translated; an empty one
        // has nothing to translate.
        if (!lines.isEmpty())
            QVERIFY(port_status_tooltip(port) != lines.join('\n'));
    }
};

// Runs on a QCoreApplication, enough for tests that make no widgets.
QTEST_GUILESS_MAIN(PortStatusTest)
#include "test_port_status.moc"
