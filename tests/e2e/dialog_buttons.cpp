// Draws the buttons of Qt's save-file dialog in Chinese as this Qt, this
// display's fonts and style and Qt's own Chinese translation draw them, in a
// dialog of a given size with a file name typed in, so that a test can compare
// the program's dialog on the screen with them.
//   dialog_buttons WIDTH HEIGHT FOLDER
// writes FOLDER/button-N.png for each button and prints "x y width height"
// per button, in the dialog's coordinates. Run it on the program's display.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTranslator>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    bool width_ok = false, height_ok = false;
    const int width = arguments.value(1).toInt(&width_ok), height = arguments.value(2).toInt(&height_ok);
    if (arguments.size() != 4 || !width_ok || !height_ok) {
        std::fputs("usage: dialog_buttons WIDTH HEIGHT FOLDER\n", stderr);
        return 2;
    }
    QTranslator chinese;
    if (!chinese.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return 1;
    QCoreApplication::installTranslator(&chinese);

    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setAttribute(Qt::WA_DontShowOnScreen);
    dialog.resize(width, height);
    dialog.show();
    dialog.selectFile(QStringLiteral("records"));
    const QList<QAbstractButton *> buttons = dialog.findChild<QDialogButtonBox *>()->buttons();
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        if (auto *push = qobject_cast<QPushButton *>(buttons[i]); push && i == 0)
            push->setDefault(true);  // as the dialog's own while its file name has the keyboard
        const QRect at(buttons[i]->mapTo(&dialog, QPoint(0, 0)), buttons[i]->size());
        if (!buttons[i]->grab().save(arguments[3] + QStringLiteral("/button-%1.png").arg(i)))
            return 1;
        std::printf("%d %d %d %d\n", at.x(), at.y(), at.width(), at.height());
    }
    return 0;
}
