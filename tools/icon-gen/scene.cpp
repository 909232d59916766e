/*
 * Paints the icon back to front: each part is a distance field with a paint, laid over what is
 * already on the canvas, so the order of the calls decides what hides what. The background is
 * blurred while it is still alone, the instrument follows part by part, and the finished canvas is
 * averaged down to pixels. Coordinates are final pixels with y growing downwards. Several parts
 * run on under the ones drawn after them, which hide their ends.
 */
#include "scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Each final pixel averages 4 x 4 = 16 samples, so the picture is drawn on 592 x 512 of them.
constexpr int supersample = 4;
constexpr double pi = 3.14159265358979323846;

const Rgb yellow{238, 188, 26};
const Rgb yellow_edge{128, 88, 8};
const Rgb grey_light{200, 203, 208};
const Rgb grey{132, 136, 142};
const Rgb grey_edge{70, 72, 78};
const Rgb charcoal{50, 52, 58};
const Rgb black{16, 17, 20};

// Light comes from the upper left: a cylinder-like falloff across a part,
// u running from -1 (left edge) to 1 (right edge).
double roundness(double u)
{
    // The clamp gives samples beyond the part the brightness of its edge. The result is 0.90 at u
    // = -1, 1.10 at u = 0 and 0.66 at u = 1; the linear term moves the peak a little to the left.
    u = std::clamp(u, -1.0, 1.0);
    return 0.78 + 0.32 * std::cos(u * pi / 2) - 0.12 * u;
}

Paint lit_across(Rgb colour, double left, double right)
{
    // Maps left..right to u = -1..1: for 32..116, x = 74 gives 0. The two must differ, since their
    // difference is the divisor. Captured by copy, because the paint outlives this call.
    return [=](double x, double) {
        return shade(colour, roundness(2 * (x - left) / (right - left) - 1));
    };
}

Paint lit_from_top(Rgb colour, double top, double bottom, double top_gain, double bottom_gain)
{
    return [=](double, double y) {
        // The gain is linear between the ends and constant beyond them: 1.3 to 0.8 over 117..125
        // gives 1.05 at y = 121. A larger bottom_gain reverses the light, as on the front panel.
        const double t = std::clamp((y - top) / (bottom - top), 0.0, 1.0);
        return shade(colour, top_gain + (bottom_gain - top_gain) * t);
    };
}

// Fixed starting state, so the drawing never changes between runs.
struct Random {
    // Must not be zero: the shifts below would keep it zero for good.
    std::uint32_t state = 20240611u;
    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Stays below 1, so next() * 4 cast to int is an index from 0 to 3.
        return state / 4294967296.0;
    }
};

void draw_background(Canvas &c)
{
    canvas_paint(c, [](double x, double y) {
        const Rgb deep{12, 38, 92}, pale{72, 134, 204}, glow{150, 200, 245};
        const Rgb base = mix(deep, pale, y / scene_height);
        const double d2 = (x - 118) * (x - 118) + (y - 24) * (y - 24);
        return mix(base, glow, 0.55 * std::exp(-d2 / (2 * 38.0 * 38.0)));
    });
    const Rgb lights[] = {{110, 170, 240}, {160, 210, 252}, {54, 104, 196}, {205, 230, 255}};
    Random random;
    for (int i = 0; i < 26; ++i) {
        // One statement for each value fixes the order of the draws. One call to next() more or
        // less changes every disc after it.
        const double cx = random.next() * scene_width;
        const double cy = random.next() * scene_height;
        const double r = 4 + random.next() * 11;
        const Rgb colour = lights[static_cast<int>(random.next() * 4)];
        const double opacity = 0.2 + random.next() * 0.35;
        canvas_blend(c, [=](double x, double y) { return field_circle(x, y, cx, cy, r); },
                     colour, opacity);
    }
    // The instrument stands on something: a soft shadow grounds it.
    canvas_blend(c, [](double x, double y) { return field_ellipse(x, y, 74, 124, 58, 6); },
                 black, 0.4);
    // Softens the whole canvas, so it has to come before any part of the instrument is drawn.
    canvas_blur(c, 3.2);
}

double field_trapezoid(double x, double y, double top, double bottom, double top_left,
                       double top_right, double bottom_left, double bottom_right)
{
    // The result is the largest of four signed edge distances, so it is negative only inside all
    // four edges. bottom must differ from top.
    const double h = bottom - top;
    const double sl = (bottom_left - top_left) / h, sr = (bottom_right - top_right) / h;
    // Dividing by the hypotenuse turns the horizontal gap to a slanted edge into the perpendicular
    // one, so outlines keep their width. In draw_base the left slope is -10 / 11: at y = 107.5 the
    // edge is at x = 37, and x = 40 gives -3 / 1.351 = -2.2.
    const double left = (top_left + sl * (y - top) - x) / std::hypot(1.0, sl);
    const double right = (x - top_right - sr * (y - top)) / std::hypot(1.0, sr);
    return std::max({top - y, y - bottom, left, right});
}

// A knurled foot screw seen from the front.
void draw_foot_screw(Canvas &c, double cx, double top, double bottom, double half_width)
{
    canvas_fill(c, [=](double x, double y) {
        return field_box(x, y, cx - 1.5, top - 4, cx + 1.5, top + 1, 0);
    }, lit_across(grey, cx - 1.5, cx + 1.5));
    canvas_fill_outlined(c, [=](double x, double y) {
        return field_box(x, y, cx - half_width, top, cx + half_width, bottom, 1.5);
    }, [=](double x, double) {
        // Stripes repeat every 1.8 pixels, half light, half dark. std::fmod keeps the sign of its
        // first operand, so without the added 40.25 everything left of cx would count as ridge. At
        // x = cx the remainder is 0.65, a ridge.
        const bool ridge = std::fmod(x - cx + 40.25, 1.8) < 0.9;
        const Rgb metal = ridge ? Rgb{150, 154, 160} : Rgb{74, 77, 84};
        return shade(metal, roundness((x - cx) / half_width));
    }, black, 0.6);
}

void draw_base(Canvas &c)
{
    canvas_fill_outlined(c, [](double x, double y) { return field_box(x, y, 22, 117, 126, 125, 3); },
                         lit_from_top(charcoal, 117, 125, 1.3, 0.8), black, 0.6);
    canvas_fill_outlined(c, [](double x, double y) {
        return field_trapezoid(x, y, 102, 113, 42, 106, 32, 116);
    }, lit_across(charcoal, 32, 116), black, 0.6);
    draw_foot_screw(c, 31, 110, 120, 6);
    draw_foot_screw(c, 117, 110, 120, 6);
    draw_foot_screw(c, 74, 112, 124, 8);
}

void draw_display(Canvas &c)
{
    canvas_fill_outlined(c, [](double x, double y) { return field_box(x, y, 40, 72, 73, 90, 1.5); },
                         [](double x, double y) {
                             return mix(Rgb{176, 200, 172}, Rgb{128, 156, 132},
                                        ((x - 40) / 33 + (y - 72) / 18) / 2);
                         },
                         black, 0.7);
    const double text_lengths[] = {22, 16, 26, 12};
    for (int row = 0; row < 4; ++row) {
        const double top = 74.5 + row * 3.8;
        const double right = 43 + text_lengths[row];
        canvas_fill(c, [=](double x, double y) { return field_box(x, y, 43, top, right, top + 1.6, 0); },
                    [](double, double) { return Rgb{46, 64, 50}; });
    }
}

void draw_keys(Canvas &c)
{
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            // The last key ends at (109, 89.5), inside the panel that draw_body puts under the
            // keys.
            const double left = 77 + col * 8.5, top = 73 + row * 6;
            const bool power = row == 2 && col == 3;
            const Rgb cap = power ? Rgb{70, 150, 222} : Rgb{214, 216, 222};
            canvas_fill_outlined(c, [=](double x, double y) {
                return field_box(x, y, left, top, left + 6.5, top + 4.5, 1.2);
            }, lit_from_top(cap, top, top + 4.5, 1.08, 0.82), black, 0.5);
        }
}

void draw_body(Canvas &c)
{
    // Goes first because the yellow housing covers its top 4 pixels; it covers the top of the base
    // in turn.
    canvas_fill_outlined(c, [](double x, double y) { return field_box(x, y, 42, 95, 106, 104, 2); },
                         lit_across(grey, 42, 106), grey_edge, 0.6);
    canvas_fill_outlined(c, [](double x, double y) { return field_box(x, y, 30, 62, 118, 99, 6); },
                         [](double x, double y) {
                             const double across = roundness(2 * (x - 30) / 88 - 1);
                             const double down = 1.05 - 0.2 * (y - 62) / 37;
                             return shade(yellow, across * down);
                         },
                         yellow_edge, 0.8);
    canvas_fill_outlined(c, [](double x, double y) { return field_box(x, y, 37, 69, 111, 94, 3); },
                         lit_from_top(charcoal, 69, 94, 0.8, 1.15), black, 0.7);
    draw_display(c);
    draw_keys(c);
}

void draw_standard(Canvas &c, double left, double right)
{
    // Ends 8 pixels below the top of the housing, which is drawn later and hides the rounded lower
    // corners.
    canvas_fill_outlined(c, [=](double x, double y) { return field_box(x, y, left, 16, right, 70, 6); },
                         [=](double x, double y) {
                             const double down = 1.08 - 0.12 * (y - 16) / 54;
                             return shade(yellow, roundness(2 * (x - left) / (right - left) - 1) * down);
                         },
                         yellow_edge, 0.8);
}

void draw_lens(Canvas &c)
{
    const double cx = 74, cy = 41;
    canvas_fill(c, [=](double x, double y) { return field_circle(x, y, cx, cy, 14); },
                [](double, double) { return black; });
    canvas_fill(c, [=](double x, double y) { return field_circle(x, y, cx, cy, 12.6); },
                [=](double x, double y) {
                    return shade(Rgb{96, 99, 106}, 1.2 - 0.5 * ((x - cx) + (y - cy)) / 25 - 0.3);
                });
    canvas_fill(c, [=](double x, double y) { return field_circle(x, y, cx, cy, 10.4); },
                [=](double x, double y) {
                    const double r = std::hypot(x - cx, y - cy) / 10.4;
                    // Squaring r keeps the middle light: halfway out, only a quarter of the dark
                    // colour is mixed in.
                    return mix(Rgb{58, 104, 128}, Rgb{10, 22, 40}, r * r);
                });
    canvas_blend(c, [=](double x, double y) { return field_circle(x, y, cx, cy, 6.5); },
                 Rgb{120, 70, 150}, 0.18);
    canvas_blend(c, [=](double x, double y) { return field_ellipse(x, y, cx - 4, cy - 4.5, 4.2, 2.4); },
                 Rgb{245, 250, 255}, 0.7);
    canvas_blend(c, [=](double x, double y) { return field_circle(x, y, cx + 4.5, cy + 5, 1.3); },
                 Rgb{245, 250, 255}, 0.35);
}

void draw_telescope(Canvas &c)
{
    canvas_fill_outlined(c, [](double x, double y) { return field_box(x, y, 66, 18, 82, 25, 1.5); },
                         lit_from_top(charcoal, 18, 25, 1.3, 0.9), black, 0.6);
    // Wider than the gap between the standards, 56 to 92, so each of them later covers 4 pixels of
    // its side.
    canvas_fill_outlined(c, [](double x, double y) { return field_box(x, y, 52, 22, 96, 61, 6); },
                         lit_from_top(grey_light, 22, 61, 1.1, 0.72), grey_edge, 0.7);
    draw_lens(c);
}

void draw_handle(Canvas &c)
{
    canvas_fill_outlined(c, [](double x, double y) {
        // The larger of one field and the negative of another cuts the second shape out of the
        // first. The cut reaches y = 32, past the handle's end at 21, so a grip and two separate
        // legs remain.
        return std::max(field_box(x, y, 40, 4, 108, 21, 7), -field_box(x, y, 50, 11, 98, 32, 4));
    }, lit_from_top(charcoal, 4, 21, 1.45, 0.85), black, 0.7);
    for (double cx : {45.0, 103.0})
        canvas_fill(c, [=](double x, double y) { return field_circle(x, y, cx, 17, 1.4); },
                    [](double, double) { return grey; });
}

void draw_standard_knobs(Canvas &c)
{
    canvas_fill_outlined(c, [](double x, double y) { return field_circle(x, y, 103, 40, 5); },
                         lit_from_top(charcoal, 35, 45, 1.4, 0.8), black, 0.6);
    canvas_fill(c, [](double x, double y) { return field_circle(x, y, 103, 40, 2); },
                [](double, double) { return grey; });
    canvas_fill_outlined(c, [](double x, double y) { return field_circle(x, y, 45, 50, 3.2); },
                         lit_from_top(charcoal, 47, 53, 1.4, 0.8), black, 0.6);
}

}  // namespace

std::vector<Pixel8> scene_draw()
{
    Canvas c = canvas_make(scene_width, scene_height, supersample);
    draw_background(c);
    draw_base(c);
    draw_telescope(c);
    draw_standard(c, 34, 56);
    draw_standard(c, 92, 114);
    draw_standard_knobs(c);
    draw_body(c);
    // Follows the standards because its legs overlap their tops, from y = 16 to 21.
    draw_handle(c);
    return canvas_resolve(c);
}
