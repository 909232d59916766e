#pragma once
// Colours that stay readable on light and dark palettes alike: the contrast
// ratio of WCAG 2 (from 1:1 to 21:1), and the failure red of the status line
// and the tint of the marked lines picked from the palette so that their
// text reaches readable_contrast.
#include <QColor>
#include <QPalette>

// WCAG 2's minimum for ordinary text.
inline constexpr double readable_contrast = 4.5;

// (L1 + 0.05) / (L2 + 0.05) of the lighter and the darker colour's relative
// luminance, in either order; alpha is ignored.
double contrast_ratio(const QColor &a, const QColor &b);

// The red of a failure's text on the palette's window: the status line's
// dark red on a light window, lighter reds on darker windows, as far as the
// contrast needs.
QColor failure_red(const QPalette &palette);

// The opaque background of a marked line: amber laid over the palette's
// base, as thin as the palette's text needs to stay readable on it.
QColor marks_tint(const QPalette &palette);
