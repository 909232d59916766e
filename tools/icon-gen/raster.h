#pragma once
// A small software canvas: shapes are signed distance fields, drawn onto a
// supersampled grid and averaged down, which is all the antialiasing needed.
#include <cstdint>
#include <functional>
#include <vector>

struct Rgb {
    double r, g, b;  // 0..255
};

// Coordinates are in pixels of the final picture; negative means inside.
using Field = std::function<double(double x, double y)>;
using Paint = std::function<Rgb(double x, double y)>;

struct Canvas {
    int width, height, scale;  // final size, samples per pixel along each axis
    std::vector<Rgb> samples;
};

struct Pixel8 {
    std::uint8_t r, g, b;
};

Canvas canvas_make(int width, int height, int scale);
void canvas_paint(Canvas &canvas, const Paint &paint);
void canvas_fill(Canvas &canvas, const Field &shape, const Paint &paint);
// Fills the shape and draws a band of the given width just inside its edge.
void canvas_fill_outlined(Canvas &canvas, const Field &shape, const Paint &paint,
                          Rgb edge, double edge_width);
void canvas_blend(Canvas &canvas, const Field &shape, Rgb colour, double opacity);
// Three box passes approximate a Gaussian of roughly this radius (in pixels).
void canvas_blur(Canvas &canvas, double radius);
std::vector<Pixel8> canvas_resolve(const Canvas &canvas);

Rgb mix(Rgb a, Rgb b, double t);
Rgb shade(Rgb c, double factor);

double field_circle(double x, double y, double cx, double cy, double radius);
double field_ellipse(double x, double y, double cx, double cy, double rx, double ry);
double field_box(double x, double y, double left, double top, double right, double bottom,
                 double corner);
