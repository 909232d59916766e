#include "app/contrast.h"

#include <cmath>

namespace {

double linear(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// The dark red the status line has always had.
const QColor light_window_red(0xb0, 0x00, 0x00);
const QColor amber(255, 170, 0);
// As strong as the marks have always been painted.
constexpr int strongest_tint = 80;

QColor laid_over(const QColor &top, int alpha, const QColor &bottom)
{
    const auto mix = [alpha](int a, int b) { return (a * alpha + b * (255 - alpha) + 127) / 255; };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

} // namespace

double contrast_ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor failure_red(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    // Towards black on a window that black contrasts with better, towards
    // white otherwise: one of the two ends always reaches 4.5:1.
    const bool darker = contrast_ratio(Qt::black, window) >= contrast_ratio(Qt::white, window);
    const QColor start = light_window_red.toHsl();
    for (int lightness = start.lightness(); lightness >= 0 && lightness <= 255; lightness += darker ? -1 : 1) {
        const QColor red = QColor::fromHsl(0, 255, lightness).toRgb();
        if (contrast_ratio(red, window) >= readable_contrast)
            return red;
    }
    return darker ? QColor(Qt::black) : QColor(Qt::white);
}

QColor marks_tint(const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    for (int alpha = strongest_tint; alpha > 0; --alpha) {
        const QColor tint = laid_over(amber, alpha, base);
        if (contrast_ratio(text, tint) >= readable_contrast)
            return tint;
    }
    return base;
}
