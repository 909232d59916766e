// Draws push buttons with given labels at a given size, as this Qt with this
// display's fonts and style draws them, so that a test can compare the
// program's buttons on the screen with what their labels should look like.
//   button_picture WIDTH HEIGHT LABEL OUT.png [LABEL OUT.png]...
// Run it on the program's display and under its locale: both choose the fonts.
#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    bool width_ok = false, height_ok = false;
    const int width = arguments.value(1).toInt(&width_ok), height = arguments.value(2).toInt(&height_ok);
    if (arguments.size() < 5 || arguments.size() % 2 == 0 || !width_ok || !height_ok) {
        std::fputs("usage: button_picture WIDTH HEIGHT LABEL OUT.png [LABEL OUT.png]...\n", stderr);
        return 2;
    }
    QWidget window;  // the buttons' background comes from their window
    for (qsizetype i = 3; i < arguments.size(); i += 2) {
        QPushButton button(arguments[i], &window);
        button.setFixedSize(width, height);
        if (!button.grab().save(arguments[i + 1]))
            return 1;
    }
    return 0;
}
