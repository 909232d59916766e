/*
 * Draws on a grid of floating-point samples, scale by scale of them to a pixel, and averages them
 * down at the end, which smooths the edges. Shapes are functions of position that are negative
 * inside, so a fill tests a sign at each sample; positions and lengths are in final-picture
 * pixels. Each drawing call works on what earlier calls left, so call order is stacking order, and
 * canvas_blur softens only what was drawn before it. Colours stay unrounded until canvas_resolve.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>

Canvas canvas_make(int width, int height, int scale)
{
    return {width, height, scale,
            std::vector<Rgb>(static_cast<std::size_t>(width * scale) * height * scale)};
}

// Calls visit(sample, x, y) for every sample, x and y in final-picture pixels.
template <typename Visit>
static void for_each_sample(Canvas &canvas, Visit visit)
{
    const int w = canvas.width * canvas.scale;
    const int h = canvas.height * canvas.scale;
    // The half step puts positions at sample centres: at scale 4 the first is 0.125, the next
    // 0.375.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            visit(canvas.samples[static_cast<std::size_t>(j) * w + i],
                  (i + 0.5) / canvas.scale, (j + 0.5) / canvas.scale);
}

void canvas_paint(Canvas &canvas, const Paint &paint)
{
    for_each_sample(canvas, [&](Rgb &s, double x, double y) { s = paint(x, y); });
}

void canvas_fill(Canvas &canvas, const Field &shape, const Paint &paint)
{
    for_each_sample(canvas, [&](Rgb &s, double x, double y) {
        if (shape(x, y) < 0)
            s = paint(x, y);
    });
}

void canvas_fill_outlined(Canvas &canvas, const Field &shape, const Paint &paint,
                          Rgb edge, double edge_width)
{
    for_each_sample(canvas, [&](Rgb &s, double x, double y) {
        const double d = shape(x, y);
        // The edge lies within the shape, which does not grow: with edge_width 1.5, a depth of 1
        // gets the edge colour and a depth of 2 the paint. Its width is even only if the field is
        // a true distance.
        if (d < 0)
            s = d > -edge_width ? edge : paint(x, y);
    });
}

void canvas_blend(Canvas &canvas, const Field &shape, Rgb colour, double opacity)
{
    for_each_sample(canvas, [&](Rgb &s, double x, double y) {
        if (shape(x, y) < 0)
            s = mix(s, colour, opacity);
    });
}

// Running-sum box filter along one line of samples; edges repeat the last sample.
static void box_line(Rgb *first, int count, int stride, int radius, std::vector<Rgb> &scratch)
{
    // Results overwrite the line while the sum still needs the old samples, so they are read from
    // a copy.
    scratch.resize(count);
    for (int i = 0; i < count; ++i)
        scratch[i] = first[static_cast<std::ptrdiff_t>(i) * stride];
    auto at = [&](int i) { return scratch[std::clamp(i, 0, count - 1)]; };
    Rgb sum{0, 0, 0};
    for (int i = -radius; i <= radius; ++i) {
        const Rgb c = at(i);
        sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
    }
    const double n = 2 * radius + 1;
    for (int i = 0; i < count; ++i) {
        first[static_cast<std::ptrdiff_t>(i) * stride] = {sum.r / n, sum.g / n, sum.b / n};
        // Sliding the window costs the same for any radius. Samples 3, 6, 9 with radius 1 give
        // sums 12, 18, 24 and results 4, 6, 8.
        const Rgb in = at(i + radius + 1), out = at(i - radius);
        sum = {sum.r + in.r - out.r, sum.g + in.g - out.g, sum.b + in.b - out.b};
    }
}

void canvas_blur(Canvas &canvas, double radius)
{
    const int w = canvas.width * canvas.scale;
    const int h = canvas.height * canvas.scale;
    // Three box passes approximate a Gaussian. Radius 2 at scale 4 gives 8 / 1.732 = 4.6, so r is
    // 5 and the box 11 samples wide; the minimum of 1 means even radius 0 blurs slightly.
    const int r = std::max(1, static_cast<int>(std::lround(radius * canvas.scale / std::sqrt(3.0))));
    std::vector<Rgb> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int j = 0; j < h; ++j)
            box_line(&canvas.samples[static_cast<std::size_t>(j) * w], w, 1, r, scratch);
        for (int i = 0; i < w; ++i)
            box_line(&canvas.samples[i], h, w, r, scratch);
    }
}

static std::uint8_t to_byte(double v)
{
    // A shade factor above 1 can push a channel past 255; without the clamp the cast would wrap
    // it.
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

std::vector<Pixel8> canvas_resolve(const Canvas &canvas)
{
    const int s = canvas.scale;
    const int w = canvas.width * s;
    std::vector<Pixel8> out;
    out.reserve(static_cast<std::size_t>(canvas.width) * canvas.height);
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            Rgb sum{0, 0, 0};
            for (int j = 0; j < s; ++j)
                for (int i = 0; i < s; ++i) {
                    const Rgb c = canvas.samples[static_cast<std::size_t>(y * s + j) * w + x * s + i];
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            const double n = s * s;
            out.push_back({to_byte(sum.r / n), to_byte(sum.g / n), to_byte(sum.b / n)});
        }
    return out;
}

Rgb mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb shade(Rgb c, double factor)
{
    return {c.r * factor, c.g * factor, c.b * factor};
}

double field_circle(double x, double y, double cx, double cy, double radius)
{
    return std::hypot(x - cx, y - cy) - radius;
}

// Not an exact distance, but its sign is right, which is all filling needs.
double field_ellipse(double x, double y, double cx, double cy, double rx, double ry)
{
    // Dividing by the radii, which must not be zero, makes the outline a unit circle, so k is 1 on
    // it.
    const double k = std::hypot((x - cx) / rx, (y - cy) / ry);
    return (k - 1) * std::min(rx, ry);
}

double field_box(double x, double y, double left, double top, double right, double bottom,
                 double corner)
{
    const double hx = (right - left) / 2, hy = (bottom - top) / 2;
    // The box is shrunk by the corner radius and the distance to it reduced by as much. For a 10
    // by 10 box with corner 2, its corner point gives 2.83 - 2 = 0.83, outside, and its centre -3
    // - 2 = -5.
    const double qx = std::abs(x - (left + right) / 2) - hx + corner;
    const double qy = std::abs(y - (top + bottom) / 2) - hy + corner;
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) -
           corner;
}
