// File names from the template: each placeholder, what is not one, the
// characters and names Windows refuses, and free names beside files that
// exist.
#include "app/name_template.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Month, day and minute are below ten, so a missing leading zero would show in the expected names.
// The range 101 to 1600 holds 1500 numbers, but the count is passed as a value of its own.
const name_values sample{QDateTime(QDate(2026, 1, 2), QTime(14, 2, 33)), "3471A0B2", 101, 1600, 1500};

} // namespace

class NameTemplateTest : public QObject {
    Q_OBJECT

private slots:
    void expanded_data()
    {
        QTest::addColumn<QString>("name_template");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("name");
        // The expected name is spelled out in full, so a change to the default template has to be
        // made here too.
        QTest::newRow("the default") << default_name_template.toString() << "3471A0B2" << "2026-01-02_14.02.33_3471A0B2";
        QTest::newRow("date") << "{date}" << "" << "2026-01-02";
        QTest::newRow("time, no colons") << "{time}" << "" << "14.02.33";
        QTest::newRow("serial") << "{serial}" << "X9" << "X9";
        QTest::newRow("no serial number") << "{serial}" << "" << "unknown";
        QTest::newRow("first, last, count") << "{first}-{last} ({count})" << "" << "101-1600 (1500)";
        QTest::newRow("placeholders twice, text between") << "a{count}b{count}" << "" << "a1500b1500";
        // Placeholders match by exact case: {Date} is not {date}, and what matches none keeps its
        // braces.
        QTest::newRow("unknown placeholder stays") << "{Date}_{nope}" << "" << "{Date}_{nope}";
        QTest::newRow("an open brace alone") << "{date" << "" << "{date";
        // The empty pair is passed over and reading goes on, so the {count} right behind it still
        // becomes 1500.
        QTest::newRow("empty braces") << "{}{count}" << "" << "{}1500";
        QTest::newRow("a serial with refused characters") << "{serial}" << "A/B:C" << "A_B_C";
        QTest::newRow("refused characters typed") << "a<b>c:d\"e/f\\g|h?i*j" << "" << "a_b_c_d_e_f_g_h_i_j";
        // Nothing in the template is reserved, only the name it fills to, so the check has to
        // follow the replacing.
        QTest::newRow("a reserved name made") << "{serial}" << "nul" << "nul_";
        QTest::newRow("empty template") << "" << "" << "_";
    }

    void expanded()
    {
        QFETCH(QString, name_template);
        QFETCH(QString, serial);
        QFETCH(QString, name);
        name_values values = sample;
        values.serial = serial;
        QCOMPARE(name_from_template(name_template, values), name);
    }

    void no_records_no_numbers()
    {
        // Absent first and last numbers give empty text, while a count of 0 is still written: two
        // typed underscores and "0" make "__0".
        const name_values none{sample.at, {}, {}, {}, 0};
        QCOMPARE(name_from_template(u"{first}_{last}_{count}", none), QString("__0"));
        // Negative zero must lose its sign, while -12 keeps it.
        const name_values signed_numbers{sample.at, {}, -0.0, -12, 2};
        QCOMPARE(name_from_template(u"{first} {last}", signed_numbers), QString("0 -12"));
    }

    void safe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "survey 1" << "survey 1";
        QTest::newRow("Chinese") << "测量 一" << "测量 一";
        QTest::newRow("control characters") << QString("a\tb\nc") + QChar(0x1F) << "a_b_c_";
        // Dots and spaces are taken off the end in any mix; stripping one kind and then the other
        // once would leave some behind.
        QTest::newRow("trailing dots and spaces") << "survey. . " << "survey";
        QTest::newRow("only dots") << "..." << "_";
        QTest::newRow("CON") << "CON" << "CON_";
        QTest::newRow("con, any case") << "con" << "con_";
        // Windows looks at the part before the first dot, so the underscore goes there:
        // "NUL.backup_" would still be reserved.
        QTest::newRow("NUL with an extension") << "NUL.backup" << "NUL_.backup";
        QTest::newRow("COM1") << "COM1" << "COM1_";
        QTest::newRow("lpt9") << "lpt9" << "lpt9_";
        // Windows takes the superscript digits for plain ones in COM and LPT names.
        QTest::newRow("COM with a superscript") << "COM¹" << "COM¹_";
        QTest::newRow("AUX with a space before the dot") << "AUX .txt" << "AUX _.txt";
        QTest::newRow("COM10 is free") << "COM10" << "COM10";
        QTest::newRow("CONSOLE is free") << "CONSOLE" << "CONSOLE";
        QTest::newRow("a reserved word later") << "my.CON" << "my.CON";
        // The limit is 200 UTF-16 units, so 50 of these 250 are cut.
        QTest::newRow("too long") << QString(250, u'a') << QString(200, u'a');
        // 199 units and a character that takes two: cut before it, not inside.
        QTest::newRow("too long, at a surrogate pair")
            << QString(199, u'a') + QString::fromUcs4(U"𠀀𠀀") << QString(199, u'a');
    }

    void safe()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(safe_file_name(name), safe);
    }

    void free_paths_data()
    {
        // An entry that ends in a slash is made as a folder, the others as empty files.
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("path");
        QTest::newRow("free") << QStringList() << "day" << "xls" << "day.xls";
        QTest::newRow("taken") << QStringList{"day.xls"} << "day" << "xls" << "day (2).xls";
        QTest::newRow("taken, and its (2)") << QStringList{"day.xls", "day (2).xls"} << "day" << "xls" << "day (3).xls";
        // The lowest free number from 2 up is used, not the one after the highest.
        QTest::newRow("a gap is filled") << QStringList{"day.xls", "day (3).xls"} << "day" << "xls" << "day (2).xls";
        QTest::newRow("other extensions do not count") << QStringList{"day.csv", "day"} << "day" << "xls" << "day.xls";
        QTest::newRow("a folder of the name") << QStringList{"day.xlsx/"} << "day" << "xlsx" << "day (2).xlsx";
        QTest::newRow("no extension") << QStringList{"day"} << "day" << "" << "day (2)";
        // Building the path with chained QString::arg calls would fill the %1 that belongs to the
        // name.
        QTest::newRow("a name with %1 in it") << QStringList{"%1.csv"} << "%1" << "csv" << "%1 (2).csv";
    }

    void free_paths()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, path);
        // Each row gets a fresh folder, deleted on return, so files of one row cannot take names
        // in the next.
        QTemporaryDir folder;
        for (const QString &file : existing) {
            if (file.endsWith('/'))
                QVERIFY(QDir(folder.path()).mkdir(file.chopped(1)));
            else
                QVERIFY(QFile(folder.filePath(file)).open(QIODevice::WriteOnly));
        }
        QCOMPARE(free_file_path(folder.path(), name, extension), folder.filePath(path));
    }

    void a_dangling_link_holds_its_name()
    {
        QTemporaryDir folder;
        // The target is never created. QFile::exists follows links and would call this name free.
        QVERIFY(QFile::link(folder.filePath("gone.xls"), folder.filePath("day.xls")));
        QCOMPARE(free_file_path(folder.path(), "day", "xls"), folder.filePath("day (2).xls"));
    }

    void every_name_taken()
    {
        QTemporaryDir folder;
        QVERIFY(QFile(folder.filePath("d.csv")).open(QIODevice::WriteOnly));
        // With d.csv these make 1000 files, the last name tried being (1000). The answer is then
        // an empty string, which callers have to tell from a path. A higher limit needs a longer
        // loop here, or d (1001).csv would be free.
        for (int n = 2; n <= 1000; ++n)
            QVERIFY(QFile(folder.filePath(QString("d (%1).csv").arg(n))).open(QIODevice::WriteOnly));
        QCOMPARE(free_file_path(folder.path(), "d", "csv"), QString());
    }
};

QTEST_GUILESS_MAIN(NameTemplateTest)
#include "test_name_template.moc"
