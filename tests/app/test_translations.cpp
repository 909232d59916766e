// The window's language under each locale, Qt's own dialogs included: the
// save dialog and the message box of a failed Save, in the real window
// (offscreen). Qt's Chinese texts from the system's file or the built-in copy.
#include "app/save.h"
#include "app/translations.h"
#include "support/capture_stdout.h"
#include "window_fixture.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>


namespace {

QString chosen_path;
QString file_name() { return chosen_path; }

// Runs `look` on the modal window once it shows, then closes it.
template <typename Look> void when_shown(Look look)
{
    // A zero timer fires only when an event loop next runs, here the one inside the blocking
    // dialog, so when_shown has to be called before the call that opens the dialog. Closing the
    // modal widget is what lets that call return. What `look` captures by reference must live
    // until then.
    QTimer::singleShot(0, [look] {
        QWidget *modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        look(modal);
        modal->close();
    });
}

QStringList button_texts(QWidget *dialog)
{
    // Sorted because the order of buttons in a QDialogButtonBox follows the platform's style; a
    // list compared with this one has to be sorted too.
    QStringList texts;
    for (QAbstractButton *button : dialog->findChild<QDialogButtonBox *>()->buttons())
        texts << button->text();
    texts.sort();
    return texts;
}

} // namespace

// The temporary folder serves both tests: as a Qt folder that holds no translations, and as the
// place of the path that Save is given.
class TranslationsTest : public QObject {
    Q_OBJECT
    QTemporaryDir folder;

private slots:
    // Runs after each data row, so neither the window, the translators nor the replaced file name
    // reader reaches the next one.
    void cleanup()
    {
        main_window_destroy();
        translations_remove();
        save_use_file_name_reader(nullptr);
    }

    void qt_texts_from_the_system_or_built_in_data()
    {
        QTest::addColumn<QString>("qt_folder");
        QTest::addColumn<QString>("loaded");
        // A static Qt, as on Windows, has none of its own; Linux builds need them.
        const QString system = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        // This row exists only where the system has the file; the other always runs and expects
        // the copy in the program's resources.
        if (QFile::exists(system + "/qtbase_zh_CN.qm"))
            QTest::newRow("the system's") << system << system + "/qtbase_zh_CN.qm";
        QTest::newRow("none on the system") << folder.path() << ":/translations/qtbase_zh_CN.qm";
    }

    void qt_texts_from_the_system_or_built_in()
    {
        QFETCH(QString, qt_folder);
        QFETCH(QString, loaded);
        translations_install(true, qt_folder);
        QCOMPARE(qt_translation_file(), loaded);
        // The first two contexts are Qt's own and the third is the window's, so both sets of texts
        // must be in place after one install.
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Save As"), QString("另存为"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("取消"));
        QCOMPARE(QCoreApplication::translate("Window", "Read"), QString("读取记录"));
        // Installing with false has to take the Chinese texts away again: no file is named and
        // each lookup falls back to its source text.
        translations_install(false, qt_folder);
        QCOMPARE(qt_translation_file(), QString());
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Save As"), QString("Save As"));
        QCOMPARE(QCoreApplication::translate("Window", "Read"), QString("Read"));
    }

    void dialogs_speak_the_window_language_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("dialog_title");
        QTest::addColumn<QStringList>("dialog_buttons");
        QTest::addColumn<QString>("message_title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("message_buttons");
        const QString english_reason = "Line 2: the height \"x\" does not read as a number.";
        const QStringList english{"&Save", "Cancel"};
        QTest::newRow("en_US") << QByteArray("en_US.UTF-8") << "Save As" << english << "Save" << english_reason
                               << QStringList{"OK"};
        QTest::newRow("zh_CN") << QByteArray("zh_CN.UTF-8") << "另存为" << QStringList{"保存(&S)", "取消"} << "保存失败"
                               << "第 2 行：高度“x”不是有效的数字。" << QStringList{"确定"};
        // Traditional Chinese gets the English texts, Qt's dialogs included; only zh_CN among
        // these rows gets the Chinese ones.
        QTest::newRow("zh_TW") << QByteArray("zh_TW.UTF-8") << "Save As" << english << "Save" << english_reason
                               << QStringList{"OK"};
    }

    void dialogs_speak_the_window_language()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QString, dialog_title);
        QFETCH(QStringList, dialog_buttons);
        QFETCH(QString, message_title);
        QFETCH(QString, message);
        QFETCH(QStringList, message_buttons);
        // LC_ALL overrides the other locale variables, and it is set before the window is built
        // because the language has to follow it.
        qputenv("LC_ALL", locale);
        capture_stdout([] { main_window_build(); });
        const Window w = find_window();
        QVERIFY(w.root);

        when_shown([&](QWidget *dialog) {
            QVERIFY(qobject_cast<QFileDialog *>(dialog));
            QCOMPARE(dialog->windowTitle(), dialog_title);
            dialog_buttons.sort();
            QCOMPARE(button_texts(dialog), dialog_buttons);
        });
        read_file_name();

        text_append("No.,H(m),D(m)\n1,x,2\n");
        chosen_path = folder.filePath("records.xls");
        // With the path supplied by file_name no save dialog comes up, and the modal widget met
        // next is the message box of the failed Save.
        save_use_file_name_reader(file_name);
        when_shown([&](QWidget *box) {
            QVERIFY(qobject_cast<QMessageBox *>(box));
            QCOMPARE(box->windowTitle(), message_title);
            QCOMPARE(qobject_cast<QMessageBox *>(box)->text(), message);
            QCOMPARE(button_texts(box), message_buttons);
        });
        // save_to_file returns only after the timer has closed the box, so the checks on the box
        // run before the one on the captured errors.
        std::string errors;
        capture_stdout([&] { errors = capture_stderr([] { save_to_file(); }); });
        // Standard error is for whoever reads the program's log: English always.
        QCOMPARE(QString::fromStdString(errors),
                 QString("Save failed: Line 2: the height \"x\" does not read as a number.\n"));
    }
};

QTEST_MAIN(TranslationsTest)
#include "test_translations.moc"
