// A download against the previous one of the same instrument: new, the same
// and changed records by Save's rules, the changed lines, and the words.
#include "app/translations.h"
#include "app/what_is_new.h"

#include <QtTest>

namespace {

const QString title = QStringLiteral("No,H,D\n");
// The 33 seconds appear in none of the expected texts: the moment is shown to the minute.
const QDateTime since(QDate(2026, 1, 2), QTime(14, 2, 33));
// Passed explicitly so that the day-first date and the comma in 1,200 don't depend on the
// machine's locale.
const QLocale british(QLocale::English, QLocale::UnitedKingdom);

} // namespace

class WhatIsNewTest : public QObject {
    Q_OBJECT

private slots:
    // Translators stay installed on the application, and without this the English comparison in
    // the next row of status would meet Chinese texts.
    void cleanup() { translations_remove(); }

    void compared_data()
    {
        // The counts and changed_lines describe the current text, while `before` holds the
        // previous text's line for each changed one, in the same order.
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("current");
        QTest::addColumn<qsizetype>("added");
        QTest::addColumn<qsizetype>("same");
        QTest::addColumn<qsizetype>("changed");
        QTest::addColumn<QList<int>>("changed_lines");
        QTest::addColumn<QStringList>("before");
        QTest::newRow("the same again") << title + "1,1,1\n2,2,2\n" << title + "1,1,1\n2,2,2\n" << qsizetype(0)
                                        << qsizetype(2) << qsizetype(0) << QList<int>{} << QStringList{};
        QTest::newRow("more at the end") << title + "1,1,1\n" << title + "1,1,1\n2,2,2\n3,3,3\n" << qsizetype(2)
                                         << qsizetype(1) << qsizetype(0) << QList<int>{} << QStringList{};
        // Numbers are compared by value: 001 is 1, 12.34 with spaces around it is 12.340 and 5.0
        // is 5, so the record is the same despite the CR.
        QTest::newRow("values as Save reads them") << title + "1,12.340,5\n" << title + "001, 12.34 ,5.0\r\n"
                                                   << qsizetype(0) << qsizetype(1) << qsizetype(0) << QList<int>{}
                                                   << QStringList{};
        QTest::newRow("changed height and distance")
            << title + "1,1,1\r\n2,2,2\r\n3,3,3\r\n" << title + "1,1,1\n2,2.5,2\n3,3,9\n" << qsizetype(0) << qsizetype(1)
            << qsizetype(2) << QList<int>{2, 3} << QStringList{"2,2,2", "3,3,3"};
        // The current 1,5,5 equals the second earlier line, yet it counts as changed because only
        // the first line of number 1, 1,1,1, is compared.
        QTest::newRow("a number twice before: its first line counts")
            << title + "1,1,1\n1,5,5\n" << title + "1,5,5\n" << qsizetype(0) << qsizetype(0) << qsizetype(1)
            << QList<int>{1} << QStringList{"1,1,1"};
        QTest::newRow("a number twice now: each line compared")
            << title + "1,1,1\n" << title + "1,1,1\n1,2,2\n" << qsizetype(0) << qsizetype(1) << qsizetype(1)
            << QList<int>{2} << QStringList{"1,1,1"};
        QTest::newRow("odd and unreadable lines are no records")
            << title + "1,1,1\nx,1,1\n" << title + "x,1,1\n2,1\n1,1,y\n\n3,3,3\n" << qsizetype(1) << qsizetype(0)
            << qsizetype(0) << QList<int>{} << QStringList{};
        // The first line is taken for titles even when it looks like a record, so the previous
        // text has no records and the current one has a single new record.
        QTest::newRow("titles are no records") << "1,1,1\n" << "1,1,1\n1,1,1\n" << qsizetype(1) << qsizetype(0)
                                               << qsizetype(0) << QList<int>{} << QStringList{};
        QTest::newRow("nothing before") << "" << title + "1,1,1\n" << qsizetype(1) << qsizetype(0) << qsizetype(0)
                                        << QList<int>{} << QStringList{};
        // A record that was there before and is gone now enters none of the three counts.
        QTest::newRow("nothing now") << title + "1,1,1\n" << "" << qsizetype(0) << qsizetype(0) << qsizetype(0)
                                     << QList<int>{} << QStringList{};
    }

    void compared()
    {
        QFETCH(QString, previous);
        QFETCH(QString, current);
        QFETCH(qsizetype, added);
        QFETCH(qsizetype, same);
        QFETCH(qsizetype, changed);
        QFETCH(QList<int>, changed_lines);
        QFETCH(QStringList, before);
        const download_news news = what_is_new(previous, current);
        QCOMPARE(news.added, added);
        QCOMPARE(news.same, same);
        QCOMPARE(news.changed, changed);
        // Split into two plain lists, which QCOMPARE can compare with the columns; the order of
        // the changed lines is checked along with their content.
        QList<int> lines;
        QStringList befores;
        for (const changed_record &record : news.changed_lines) {
            lines << record.line;
            befores << record.before;
        }
        QCOMPARE(lines, changed_lines);
        QCOMPARE(befores, before);
    }

    void status_data()
    {
        QTest::addColumn<qsizetype>("added");
        QTest::addColumn<qsizetype>("changed");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        // A count of zero leaves its part out of the sentence, and two zeros give the words for
        // nothing new.
        QTest::newRow("new") << qsizetype(1200) << qsizetype(0) << " — 1,200 new since 02/01/2026 14:02"
                             << "——自 02/01/2026 14:02 以来新增 1,200 条";
        QTest::newRow("changed") << qsizetype(0) << qsizetype(3) << " — 3 changed since 02/01/2026 14:02"
                                 << "——自 02/01/2026 14:02 以来有 3 条改变";
        QTest::newRow("both") << qsizetype(200) << qsizetype(3) << " — 200 new, 3 changed since 02/01/2026 14:02"
                              << "——自 02/01/2026 14:02 以来新增 200 条，改变 3 条";
        QTest::newRow("nothing") << qsizetype(0) << qsizetype(0) << " — nothing new since 02/01/2026 14:02"
                                 << "——自 02/01/2026 14:02 以来没有新记录";
    }

    void status()
    {
        QFETCH(qsizetype, added);
        QFETCH(qsizetype, changed);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        download_news news;
        news.added = added;
        news.changed = changed;
        QCOMPARE(news_status(news, since, british), english);
        // Only the words change with the translation; the date and the digit grouping still come
        // from the locale argument, so the Chinese text keeps 02/01/2026 and 1,200.
        translations_install(true);
        QCOMPARE(news_status(news, since, british), chinese);
    }

    void date_in_the_locale_short_form()
    {
        download_news news;
        news.added = 1;
        // The reverse case: with no translation installed, a Chinese locale changes the date to
        // 2026/1/2 and leaves the words English.
        QCOMPARE(news_status(news, since, QLocale(QLocale::Chinese, QLocale::China)),
                 QString(" — 1 new since 2026/1/2 14:02"));
    }

    void changed_line_reason()
    {
        // The reason quotes the earlier text and the time of that download; the line number 3 does
        // not appear in it.
        const changed_record record{3, "3,3,3"};
        QCOMPARE(changed_reason(record, since, british), QString("Changed since the download of 02/01/2026 14:02: it was 3,3,3"));
        translations_install(true);
        QCOMPARE(changed_reason(record, since, british), QString("自 02/01/2026 14:02 的下载以来已改变：原为 3,3,3"));
    }
};

QTEST_MAIN(WhatIsNewTest)
#include "test_what_is_new.moc"
