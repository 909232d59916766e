// Copy in the Windows build, read from the system's clipboard as a Windows
// spreadsheet reads it: the plain text, and the "HTML Format" that Excel
// pastes as cells, whose header's offsets point at the table.
#include "app/window_fixture.h"
#include "export/cells_html.h"
#include "support/capture_stdout.h"
#include "windows_clipboard.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// The number after "NAME:" in the header of "HTML Format"; -1 when missing.
qsizetype header_offset(const QByteArray &html, const char *name)
{
    const QRegularExpression field(QStringLiteral("^%1:(\\d+)\\r?$").arg(QLatin1String(name)),
                                   QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = field.match(QString::fromLatin1(html.left(html.indexOf('<'))));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

QByteArray table_of(const QByteArray &html)
{
    const qsizetype start = html.indexOf("<table"), end = html.indexOf("</table>");
    return start < 0 || end < start ? QByteArray() : html.mid(start, end + 8 - start);
}

} // namespace

class ClipboardWineTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        capture_stdout([] { main_window_build(); });
        QVERIFY(QTest::qWaitForWindowExposed(main_window()));
    }

    void cleanup() { main_window_destroy(); }

    void copy_offers_html_format_beside_the_text()
    {
        // Windows' own line ends, which its plain text keeps as they are; a
        // Chinese title, which the fragment carries as UTF-8.
        const QString text = QStringLiteral("No.,高程(m),D(m)\r\n1,1.5,2e1\r\n\r\n4,x\r\n2,y,20");
        const Window w = find_window();
        text_append(text);
        capture_stdout([&] { QTest::mouseClick(w.button2, Qt::LeftButton); });

        const windows_clipboard seen = read_windows_clipboard();
        QVERIFY(seen.text_offered);
        QCOMPARE(seen.text, text);
        QVERIFY(seen.html_offered);
        QVERIFY2(seen.html.startsWith("Version:"), seen.html.left(200).constData());
        const qsizetype start_html = header_offset(seen.html, "StartHTML"),
                        end_html = header_offset(seen.html, "EndHTML"),
                        start_fragment = header_offset(seen.html, "StartFragment"),
                        end_fragment = header_offset(seen.html, "EndFragment");
        QVERIFY2(0 < start_html && start_html <= start_fragment && start_fragment < end_fragment &&
                     end_fragment <= end_html && end_html <= seen.html.size(),
                 seen.html.left(200).constData());
        QVERIFY(seen.html.mid(start_html).startsWith('<'));
        // The fragment is the table Copy made, byte for byte.
        const QByteArray fragment = seen.html.mid(start_fragment, end_fragment - start_fragment);
        QCOMPARE(table_of(fragment), table_of(cells_html(text).toUtf8()));
        QCOMPARE(fragment.count("<tr>"), 5);

        // A selection is plain text only, there too.
        w.T->selectAll();
        QTest::keyClick(w.T, Qt::Key_C, Qt::ControlModifier);
        const windows_clipboard selected = read_windows_clipboard();
        QVERIFY(!selected.html_offered);
        QCOMPARE(selected.text, text);
    }
};

QTEST_MAIN(ClipboardWineTest)
#include "test_clipboard_wine.moc"
