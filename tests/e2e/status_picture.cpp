// Draws texts as the status line shows them: plain text in the window's own
// font and colour on the window's background, so that a test can find them in
// a screenshot of the program.
//   status_picture [--failure] TEXT OUT.png [TEXT OUT.png]...
// --failure: in the status line's colour for a failure.
// Run it on the program's display and under its locale: both choose the fonts.
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QStringList arguments = application.arguments();
    const bool failure = arguments.size() > 1 && arguments[1] == "--failure";
    if (failure)
        arguments.removeAt(1);
    if (arguments.size() < 3 || arguments.size() % 2 == 0) {
        std::fputs("usage: status_picture [--failure] TEXT OUT.png [TEXT OUT.png]...\n", stderr);
        return 2;
    }
    QWidget window;  // the background comes from the window
    if (failure) {
        QPalette palette = window.palette();
        palette.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x00));
        window.setPalette(palette);
    }
    for (qsizetype i = 1; i < arguments.size(); i += 2) {
        QLabel label(&window);
        label.setTextFormat(Qt::PlainText);
        label.setText(arguments[i]);
        label.setMargin(4);  // room around the text: the test trims it
        label.adjustSize();
        if (!label.grab().save(arguments[i + 1]))
            return 1;
    }
    return 0;
}
