// The settings' store: its defaults, the values as set, refusals of what no
// setting may hold, and that a test's store is the file it names, not the
// user's.
#include "app/name_template.h"
#include "app/settings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Checks the settings' getters and setters against an INI file in a temporary folder. Before each
// test function, init() names a file after that function, deletes what is there and points the
// store at it, so no value passes from one test to the next and the user's own settings stay out
// of it. The tests then set values and read them back, either through the same functions or
// through a QSettings of their own on that file.
class SettingsTest : public QObject {
    Q_OBJECT
    QTemporaryDir folder;
    QString ini;

private slots:
    void init()
    {
        ini = folder.filePath(QString::fromLatin1(QTest::currentTestFunction()) + ".ini");
        QFile::remove(ini);
        settings_use_file(ini);
    }
    void cleanupTestCase() { settings_use_file({}); }

    // Nothing has been set since init() removed the file, so each getter must supply its own
    // default.
    void defaults()
    {
        QCOMPARE(settings_save_folder(), QString());
        QCOMPARE(settings_save_format(), QString("xls"));
        QCOMPARE(settings_name_template_on(), false);
        QCOMPARE(settings_name_template(), default_name_template.toString());
        QCOMPARE(settings_read_on_plug_in(), false);
        QCOMPARE(settings_save_at_end(), false);
        QCOMPARE(settings_known_instruments(), QStringList());
    }

    void values_kept_in_the_named_file()
    {
        settings_set_save_folder("/home/u/Surveys");
        settings_set_save_format("csv");
        settings_set_name_template_on(true);
        settings_set_name_template("{serial} {count}");
        settings_set_read_on_plug_in(true);
        settings_set_save_at_end(true);
        settings_set_known_instruments({"A1"});

        QCOMPARE(settings_save_folder(), QString("/home/u/Surveys"));
        QCOMPARE(settings_save_format(), QString("csv"));
        QCOMPARE(settings_name_template_on(), true);
        QCOMPARE(settings_name_template(), QString("{serial} {count}"));
        QCOMPARE(settings_read_on_plug_in(), true);
        QCOMPARE(settings_save_at_end(), true);
        // A list of one would come back as a plain text from an INI file.
        QCOMPARE(settings_known_instruments(), QStringList{"A1"});

        // A separate QSettings on the same path shows that the values went to this file, and under
        // which keys; renaming a key would lose what users have stored.
        QSettings file(ini, QSettings::IniFormat);
        QCOMPARE(file.value("save/format").toString(), QString("csv"));
        QCOMPARE(file.value("read/on_plug_in").toBool(), true);
    }

    // A format that Save cannot write is refused without a message and the one set before stays:
    // "pdf" leaves "xlsx" in place.
    void formats_that_save_does_not_write()
    {
        settings_set_save_format("xlsx");
        settings_set_save_format("pdf");
        QCOMPARE(settings_save_format(), QString("xlsx"));
        // Written past the setter, as a hand-edited file would have it, so the getter has to cope
        // with the capitals and the trailing space.
        QSettings(ini, QSettings::IniFormat).setValue("save/format", "XLS ");
        QCOMPARE(settings_save_format(), QString("xls"));
    }

    // The second B7 neither doubles nor moves the first, and an empty serial is not taken. A list
    // that was emptied must accept new entries again.
    void known_instruments_once_each_in_order()
    {
        settings_add_known_instrument("B7");
        settings_add_known_instrument("A1");
        settings_add_known_instrument("B7");
        settings_add_known_instrument("");
        QCOMPARE(settings_known_instruments(), (QStringList{"B7", "A1"}));
        settings_set_known_instruments({});
        QCOMPARE(settings_known_instruments(), QStringList());
        settings_add_known_instrument("C3");
        QCOMPARE(settings_known_instruments(), QStringList{"C3"});
    }
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "test_settings.moc"
