#include "resources/generator/Artwork.h"
#include "resources/generator/Shapes.h"

#include <cmath>

namespace {

constexpr double kDegrees = M_PI / 180;

// One knob at the centre of a 28 x 28 cell whose top-left corner is at (0, top).
void drawKnobFrame(cairo_t* cr, double top, double turn)
{
    const double cx = kKnobSize / 2.0;
    const double cy = top + kKnobSize / 2.0;

    // The scale: eleven ticks over the sweep, the two ends a little stronger.
    for (int i = 0; i <= 10; ++i) {
        const double a = (-kKnobSweepDegrees / 2 + kKnobSweepDegrees * i / 10) * kDegrees;
        const bool end = i == 0 || i == 10;
        const double inner = 11.2;
        const double outer = end ? 13.6 : 13.0;
        cairo_move_to(cr, cx + inner * std::sin(a), cy - inner * std::cos(a));
        cairo_line_to(cr, cx + outer * std::sin(a), cy - outer * std::cos(a));
        setColour(cr, end ? 0x404040 : 0x7A7A7A);
        cairo_set_line_width(cr, end ? 1.2 : 1.0);
        cairo_stroke(cr);
    }

    // A soft shadow below the body.
    cairo_arc(cr, cx + 0.4, cy + 0.9, 10.0, 0, 2 * M_PI);
    setColour(cr, 0x000000, 0.22);
    cairo_fill(cr);

    // Body: a grey skirt lit from the upper left.
    cairo_arc(cr, cx, cy, 9.6, 0, 2 * M_PI);
    cairo_pattern_t* skirt = cairo_pattern_create_radial(cx - 3, cy - 4, 1, cx, cy, 10);
    cairo_pattern_add_color_stop_rgb(skirt, 0, 0.80, 0.80, 0.80);
    cairo_pattern_add_color_stop_rgb(skirt, 1, 0.45, 0.45, 0.45);
    cairo_set_source(cr, skirt);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(skirt);
    setColour(cr, 0x2E2E2E);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);

    // Cap: a lighter dome.
    cairo_arc(cr, cx, cy, 7.0, 0, 2 * M_PI);
    setVerticalGradient(cr, cy - 7, 0xEDEDED, cy + 7, 0xA6A6A6);
    cairo_fill_preserve(cr);
    setColour(cr, 0x6A6A6A);
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);

    // Pointer: a red line from near the centre to the skirt's edge.
    const double a = (-kKnobSweepDegrees / 2 + kKnobSweepDegrees * turn) * kDegrees;
    cairo_move_to(cr, cx + 2.2 * std::sin(a), cy - 2.2 * std::cos(a));
    cairo_line_to(cr, cx + 8.6 * std::sin(a), cy - 8.6 * std::cos(a));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 2.0);
    setColour(cr, 0xD01010);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

} // namespace

std::unique_ptr<Canvas> drawKnob(int scalePercent)
{
    auto canvas = std::make_unique<Canvas>(kKnobSize, kKnobSize * kKnobFrames, scalePercent, kKnobFrames);
    cairo_t* cr = canvas->context();
    for (int frame = 0; frame < kKnobFrames; ++frame) {
        canvas->beginFrame(frame);
        drawKnobFrame(cr, frame * kKnobSize, frame / double(kKnobFrames - 1));
        canvas->endFrame();
    }
    return canvas;
}

std::unique_ptr<Canvas> drawTypeKey(int scalePercent)
{
    auto canvas = std::make_unique<Canvas>(30, 30, scalePercent, 2);
    cairo_t* cr = canvas->context();
    canvas->beginFrame(0);
    drawKey(cr, 0, 0, 30, 15, false, 2.5);
    canvas->endFrame();
    canvas->beginFrame(1);
    drawKey(cr, 0, 15, 30, 15, true, 2.5);
    canvas->endFrame();
    return canvas;
}

std::unique_ptr<Canvas> drawTypeLabels(const Typeface& type, int scalePercent)
{
    static const char* const names[] = {"IMPULSE", "RECT", "SIN2", "SINC", "WAV"};
    auto canvas = std::make_unique<Canvas>(40, 100, scalePercent, 5);
    cairo_t* cr = canvas->context();

    // Bold at 7.5 pixels, fully hinted: capitals 6 pixels high and "IMPULSE" 36 wide, one
    // clear pixel inside the bezel on each side.
    constexpr double size = 7.5;

    for (int i = 0; i < 5; ++i) {
        canvas->beginFrame(i);
        const double top = i * 20;
        // A read-out window: a grey bezel around black glass with white letters, like the
        // value displays; fully hinted, as small light-on-dark letters need.
        cairo_rectangle(cr, 0.5, top + 0.5, 39, 19);
        setColour(cr, 0x000000);
        cairo_fill_preserve(cr);
        setColour(cr, 0x8C8C8C);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        setColour(cr, 0xFFFFFF);
        const TextRun probe = type.layout(cr, FaceStyle::Bold, size, "H", 0, CAIRO_HINT_STYLE_FULL);
        const double baseline = top + std::round(10 + probe.inkHeight / 2);
        type.drawCentred(cr, FaceStyle::Bold, size, names[i], 20, baseline, 0, CAIRO_HINT_STYLE_FULL);
        canvas->endFrame();
    }
    return canvas;
}

std::unique_ptr<Canvas> drawSliderHandle(int scalePercent)
{
    auto canvas = std::make_unique<Canvas>(22, 22, scalePercent);
    cairo_t* cr = canvas->context();
    // The handle fills its square: it moves over the track, so no corner may show white.
    cairo_rectangle(cr, 0, 0, 22, 22);
    setColour(cr, 0x2A2A2A);
    cairo_fill(cr);
    cairo_rectangle(cr, 1, 1, 20, 20);
    setVerticalGradient(cr, 1, 0xE8E8E8, 21, 0xA0A0A0);
    cairo_fill(cr);
    // Bevel.
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, 1.5, 20.5);
    cairo_line_to(cr, 1.5, 1.5);
    cairo_line_to(cr, 20.5, 1.5);
    setColour(cr, 0xFFFFFF, 0.85);
    cairo_stroke(cr);
    cairo_move_to(cr, 1.5, 20.5);
    cairo_line_to(cr, 20.5, 20.5);
    cairo_line_to(cr, 20.5, 1.5);
    setColour(cr, 0x6E6E6E, 0.9);
    cairo_stroke(cr);
    // Centre dot.
    cairo_arc(cr, 11, 11, 3.2, 0, 2 * M_PI);
    setColour(cr, 0x1E1E1E);
    cairo_fill(cr);
    cairo_arc(cr, 10.4, 10.3, 1.1, 0, 2 * M_PI);
    setColour(cr, 0xFFFFFF, 0.25);
    cairo_fill(cr);
    return canvas;
}

std::unique_ptr<Canvas> drawSliderTrack(int scalePercent)
{
    // The handle is drawn 2 pixels right of the track's left edge, so the groove runs under
    // its centre at x = 13; the handle's centre travels from y = 13 to y = 88.
    auto canvas = std::make_unique<Canvas>(30, 100, scalePercent);
    cairo_t* cr = canvas->context();
    roundedRectPath(cr, 0.5, 0.5, 25, 99, 2.5);
    setHorizontalGradient(cr, 0, 0xC4C4C4, 26, 0xD6D6D6);
    cairo_fill_preserve(cr);
    setColour(cr, 0x6E6E6E);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    // Groove.
    roundedRectPath(cr, 10.5, 7.5, 5, 85, 2.5);
    setColour(cr, 0x262626);
    cairo_fill_preserve(cr);
    setColour(cr, 0x101010);
    cairo_stroke(cr);
    cairo_move_to(cr, 15.5, 10);
    cairo_line_to(cr, 15.5, 90);
    setColour(cr, 0xFFFFFF, 0.55);
    cairo_stroke(cr);

    // Scale ticks right of the track, one per tenth of the travel.
    for (int i = 0; i <= 10; ++i) {
        const double y = std::round(13 + 7.5 * i) + 0.5;
        const bool major = i % 5 == 0;
        cairo_move_to(cr, 27, y);
        cairo_line_to(cr, major ? 30 : 29, y);
        setColour(cr, major ? 0x505050 : 0x8C8C8C);
        cairo_stroke(cr);
    }
    return canvas;
}

std::unique_ptr<Canvas> drawStepKey(bool pointsRight, int scalePercent)
{
    auto canvas = std::make_unique<Canvas>(9, 30, scalePercent, 2);
    cairo_t* cr = canvas->context();
    canvas->beginFrame(1);
    drawKey(cr, 0, 15, 9, 15, true, 1.5);
    canvas->endFrame();
    canvas->beginFrame(0);
    drawKey(cr, 0, 0, 9, 15, false, 1.5);
    // Chevron on the raised key.
    const double tip = pointsRight ? 6.2 : 2.8;
    const double tail = pointsRight ? 3.0 : 6.0;
    cairo_move_to(cr, tail, 4.2);
    cairo_line_to(cr, tip, 7.5);
    cairo_line_to(cr, tail, 10.8);
    cairo_set_line_width(cr, 1.4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    setColour(cr, 0x1A1A1A);
    cairo_stroke(cr);
    canvas->endFrame();
    return canvas;
}

std::unique_ptr<Canvas> drawPageKey(const Typeface& type, int scalePercent)
{
    auto canvas = std::make_unique<Canvas>(20, 160, scalePercent, 2);
    cairo_t* cr = canvas->context();
    canvas->beginFrame(1);
    drawKey(cr, 0, 80, 20, 80, true, 3);
    canvas->endFrame();
    canvas->beginFrame(0);
    drawKey(cr, 0, 0, 20, 80, false, 3);
    // The word runs downwards, its letters' tops towards the right.
    cairo_save(cr);
    cairo_translate(cr, 10, 40);
    cairo_rotate(cr, M_PI / 2);
    TextRun run = type.layout(cr, FaceStyle::Bold, 9, "BORDERS", 1);
    // Centre the ink on the key in both directions (in the rotated frame x runs down).
    const double x = std::round(-run.inkLeft - run.inkWidth / 2);
    const double baseline = std::round(-run.inkTop - run.inkHeight / 2);
    setColour(cr, 0x101010);
    Typeface::draw(cr, run, x, baseline);
    cairo_restore(cr);
    canvas->endFrame();
    return canvas;
}
