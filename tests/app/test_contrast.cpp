// The contrast ratio against WCAG 2's known figures, and the failure red and
// the marks' tint readable on Fusion's light palette, on a dark one and on a
// grey one where the tint must thin out.
#include "app/contrast.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>

Q_DECLARE_METATYPE(QPalette)

namespace {

// Fusion's usual dark scheme, as dark themes set it.
QPalette dark_palette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(53, 53, 53));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(42, 42, 42));
    palette.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, QColor(53, 53, 53));
    palette.setColor(QPalette::ButtonText, Qt::white);
    return palette;
}

// Text just readable on the base: any amber over it costs contrast.
QPalette grey_palette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x76, 0x76, 0x76));
    palette.setColor(QPalette::Base, QColor(0x76, 0x76, 0x76));
    palette.setColor(QPalette::Text, Qt::white);
    return palette;
}

} // namespace

class ContrastTest : public QObject {
    Q_OBJECT

private slots:
    void ratio_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("the same") << QColor(0x12, 0x34, 0x56) << QColor(0x12, 0x34, 0x56) << 1.0;
        QTest::newRow("#767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
        QTest::newRow("#777777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
        QTest::newRow("pure red on white") << QColor(Qt::red) << QColor(Qt::white) << 4.00;
        QTest::newRow("alpha ignored") << QColor(0, 0, 0, 10) << QColor(Qt::white) << 21.0;
    }

    void ratio()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(qAbs(contrast_ratio(a, b) - ratio) < 0.005, qPrintable(QString::number(contrast_ratio(a, b))));
    }

    void readable_data()
    {
        QTest::addColumn<QPalette>("palette");
        // On mid-grey, where white text just reaches 4.5:1, only a pale pink
        // does too and the tint all but vanishes.
        QTest::addColumn<bool>("room_for_colour");
        QStyle *fusion = QStyleFactory::create("Fusion");
        QVERIFY(fusion);
        QTest::newRow("Fusion, light") << fusion->standardPalette() << true;
        delete fusion;
        QTest::newRow("Fusion, dark") << dark_palette() << true;
        QTest::newRow("grey") << grey_palette() << false;
    }

    void readable()
    {
        QFETCH(QPalette, palette);
        QFETCH(bool, room_for_colour);
        const QColor red = failure_red(palette);
        const double red_contrast = contrast_ratio(red, palette.color(QPalette::Window));
        QVERIFY2(red_contrast >= readable_contrast, qPrintable(QString::number(red_contrast)));
        // Still a red: no grey or black that would pass as well.
        QVERIFY2(red.red() > red.green() && red.green() == red.blue(), qPrintable(red.name()));
        if (room_for_colour)
            QVERIFY2(red.red() > red.green() + 100, qPrintable(red.name()));

        const QColor tint = marks_tint(palette);
        const QColor base = palette.color(QPalette::Base);
        const double text_contrast = contrast_ratio(palette.color(QPalette::Text), tint);
        QVERIFY2(text_contrast >= readable_contrast, qPrintable(QString::number(text_contrast)));
        QCOMPARE(tint.alpha(), 255);
        QVERIFY(tint.red() >= tint.blue());
        // Amber to be seen: more red than blue, where the base is neutral.
        if (room_for_colour)
            QVERIFY2(tint.red() - tint.blue() >= 40, qPrintable(tint.name()));
    }

    void as_before_on_a_light_palette()
    {
        QStyle *fusion = QStyleFactory::create("Fusion");
        const QPalette light = fusion->standardPalette();
        delete fusion;
        QCOMPARE(failure_red(light), QColor(0xb0, 0x00, 0x00));
        // The marks' amber at 80/255 over white, as painted before.
        QCOMPARE(marks_tint(light).name(), QColor(255, 228, 175).name());
    }
};

QTEST_MAIN(ContrastTest)
#include "test_contrast.moc"
