// The Settings dialog, offscreen: it shows what the settings hold, stores
// what the user set when accepted and nothing when cancelled, and speaks
// Chinese under zh_CN.
#include "app/settings.h"
#include "app/settings_dialog.h"
#include "app/translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Runs the dialog, hands it to `use` once it shows, then presses `button`.
template <typename Use> bool run_dialog(QDialogButtonBox::StandardButton button, Use use)
{
    // Queued before the dialog opens, because settings_dialog_run() returns only once the dialog
    // is closed; the timer fires inside the dialog's own event loop. The lambda holds copies of
    // `use` and `button`.
    QTimer::singleShot(0, [=] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        // A check that fails inside `use` returns from `use` alone, so the button below is still
        // pressed and the dialog does not stay open.
        use(dialog);
        dialog->findChild<QDialogButtonBox *>()->button(button)->click();
    });
    // True after Ok and false after Cancel, which the tests check.
    return settings_dialog_run(nullptr);
}

// Finds a widget by its object name, so the names set in the dialog are part of what these tests
// rely on.
template <typename Widget> Widget *child(QWidget *dialog, const char *name)
{
    auto *widget = dialog->findChild<Widget *>(name);
    // QVERIFY2 leaves by a bare return, which would not compile in a function that returns a
    // pointer; the lambda gives it a void function to return from.
    [&] { QVERIFY2(widget, name); }();
    return widget;
}

// Shared by the Ok and the Cancel test. Each value differs from what the store holds after init(),
// so a stored change cannot pass for an untouched setting.
void change_everything(QWidget *dialog)
{
    child<QLineEdit>(dialog, "save_folder")->setText("/srv/surveys");
    // Index 1 is xlsx, as the accepted test reads back; index 0 is xls.
    child<QComboBox>(dialog, "save_format")->setCurrentIndex(1);
    child<QCheckBox>(dialog, "name_template_on")->setChecked(true);
    child<QLineEdit>(dialog, "name_template")->setText("{date} {count}");
    child<QCheckBox>(dialog, "save_at_end")->setChecked(true);
    child<QCheckBox>(dialog, "read_on_plug_in")->setChecked(true);
    // Empties the list in the dialog only: after Cancel the store still has both instruments.
    child<QPushButton>(dialog, "forget_instruments")->click();
}

bool has_chinese(const QString &text)
{
    // The block of common Chinese characters. Full-width punctuation lies outside it, so a text
    // with nothing but such marks does not count as translated.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

} // namespace

class SettingsDialogTest : public QObject {
    Q_OBJECT
    QTemporaryDir folder;

private slots:
    // One file name serves all the tests here, so it is deleted before each. Two instruments are
    // stored to give the list, the preview and the forget button something to work on.
    void init()
    {
        const QString ini = folder.filePath("settings.ini");
        QFile::remove(ini);
        settings_use_file(ini);
        settings_set_known_instruments({"A1", "B7"});
    }
    // Runs also after a test that failed half-way, so Chinese texts cannot reach the next test.
    void cleanup() { translations_remove(); }
    void cleanupTestCase() { settings_use_file({}); }

    void shows_what_the_settings_hold()
    {
        settings_set_save_folder("/home/u/Surveys");
        settings_set_save_format("csv");
        settings_set_name_template("{serial}");
        QVERIFY(!run_dialog(QDialogButtonBox::Cancel, [](QWidget *dialog) {
            // The field may show the path with the platform's separators, so it is turned back
            // before comparing.
            QCOMPARE(QDir::fromNativeSeparators(child<QLineEdit>(dialog, "save_folder")->text()), QString("/home/u/Surveys"));
            QCOMPARE(child<QComboBox>(dialog, "save_format")->currentData().toString(), QString("csv"));
            QCOMPARE(child<QCheckBox>(dialog, "name_template_on")->isChecked(), false);
            // The template can be edited only while its box is ticked; ticking it below must
            // enable the field at once, without Ok.
            QVERIFY(!child<QLineEdit>(dialog, "name_template")->isEnabled());
            QCOMPARE(child<QListView>(dialog, "known_instruments")->model()->rowCount(), 2);
            // The first instrument known stands for {serial}.
            QCOMPARE(child<QLabel>(dialog, "name_preview")->text(), QString("For example: A1.csv"));
            child<QCheckBox>(dialog, "name_template_on")->setChecked(true);
            QVERIFY(child<QLineEdit>(dialog, "name_template")->isEnabled());
            // The preview follows unsaved edits: {count} is shown as 300, the colon, which file
            // names may not hold on some systems, becomes "_", and the ending follows the chosen
            // format, giving 300_A1.xls.
            child<QLineEdit>(dialog, "name_template")->setText("{count}:{serial}");
            child<QComboBox>(dialog, "save_format")->setCurrentIndex(0);
            QCOMPARE(child<QLabel>(dialog, "name_preview")->text(), QString("For example: 300_A1.xls"));
        }));
    }

    void accepted_stores_every_option()
    {
        QVERIFY(run_dialog(QDialogButtonBox::Ok, change_everything));
        QCOMPARE(settings_save_folder(), QString("/srv/surveys"));
        QCOMPARE(settings_save_format(), QString("xlsx"));
        QCOMPARE(settings_name_template_on(), true);
        QCOMPARE(settings_name_template(), QString("{date} {count}"));
        QCOMPARE(settings_save_at_end(), true);
        QCOMPARE(settings_read_on_plug_in(), true);
        QCOMPARE(settings_known_instruments(), QStringList());
    }

    void cancelled_stores_nothing()
    {
        // The same edits as in the accepted test, so only the button makes the difference.
        QVERIFY(!run_dialog(QDialogButtonBox::Cancel, change_everything));
        QCOMPARE(settings_save_folder(), QString());
        QCOMPARE(settings_save_format(), QString("xls"));
        QCOMPARE(settings_name_template_on(), false);
        QCOMPARE(settings_save_at_end(), false);
        QCOMPARE(settings_read_on_plug_in(), false);
        QCOMPARE(settings_known_instruments(), (QStringList{"A1", "B7"}));
    }

    void chinese_under_zh_cn()
    {
        // Must come before the dialog is built, since its texts are looked at as soon as it shows.
        translations_install(true);
        run_dialog(QDialogButtonBox::Cancel, [](QWidget *dialog) {
            QVERIFY2(has_chinese(dialog->windowTitle()), qPrintable(dialog->windowTitle()));
            QStringList texts;
            for (auto *label : dialog->findChildren<QLabel *>())
                texts << label->text();
            // Takes in check boxes as well as push buttons, since both derive from
            // QAbstractButton.
            for (auto *button : dialog->findChildren<QAbstractButton *>())
                texts << button->text();
            for (auto *group : dialog->findChildren<QGroupBox *>())
                texts << group->title();
            // The entries of a combo box are not child widgets with a text of their own, so they
            // are gathered one by one.
            auto *format = child<QComboBox>(dialog, "save_format");
            for (int i = 0; i < format->count(); ++i)
                texts << format->itemText(i);
            // A widget without text passes; one with only Latin text fails, and the message names
            // it.
            for (const QString &text : texts)
                QVERIFY2(text.isEmpty() || has_chinese(text), qPrintable(text));
        });
    }
};

QTEST_MAIN(SettingsDialogTest)
#include "test_settings_dialog.moc"
