#include "resources/generator/Artwork.h"
#include "editor/PanelLayout.h"
#include "resources/generator/Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kLabelSize = 9.0; // Liberation Sans Bold at 9 px: capitals 6 px high
constexpr int kLabelTracking = 0;
constexpr double kTitleSize = 37.0;
constexpr std::uint32_t kRuleColour = 0xB4B4B4;

// Hairlines that split the panel into the string's material (top), release and title
// (middle), and the excitation, pickup and voice controls (bottom), with the volume set
// apart on the right. They run only through space no control covers.
void drawRules(cairo_t* cr)
{
    setColour(cr, kRuleColour);
    cairo_set_line_width(cr, 1);
    // Under the material row, stopping short of the page key in the corner.
    cairo_move_to(cr, 10, 74.5);
    cairo_line_to(cr, 374, 74.5);
    // Above the lower rows.
    cairo_move_to(cr, 10, 133.5);
    cairo_line_to(cr, 390, 133.5);
    // Between release and the title.
    cairo_move_to(cr, 101.5, 81);
    cairo_line_to(cr, 101.5, 127);
    // Before the volume column.
    cairo_move_to(cr, 310.5, 140);
    cairo_line_to(cr, 310.5, 268);
    // Above the maker's name.
    cairo_move_to(cr, 10, 277.5);
    cairo_line_to(cr, 390, 277.5);
    cairo_stroke(cr);
}

void drawLabel(cairo_t* cr, const Typeface& type, const PanelLabel& label)
{
    const TextRun probe = type.layout(cr, FaceStyle::Bold, kLabelSize, "H");
    const double cap = probe.inkHeight;
    const PixelRect& b = label.box;
    std::vector<std::pair<std::string, double>> lines;
    if (label.secondLine[0] == '\0') {
        lines.emplace_back(label.firstLine, std::round((b.top + b.bottom) / 2.0 + cap / 2));
    } else {
        lines.emplace_back(label.firstLine, b.top + cap);
        lines.emplace_back(label.secondLine, b.bottom);
    }
    for (const auto& [text, baseline] : lines) {
        setColour(cr, 0x000000);
        type.drawCentred(cr, FaceStyle::Bold, kLabelSize, text, label.columnCentre, baseline, kLabelTracking);
    }
}

// Draws the label alone and measures its ink in the picture's own pixels.
bool labelFits(const Typeface& type, const PanelLabel& label, int scalePercent)
{
    Canvas alone(PanelLayout::kWidth, PanelLayout::kHeight, scalePercent);
    drawLabel(alone.context(), type, label);
    int left = alone.width(), top = alone.height(), right = -1, bottom = -1;
    for (int y = 0; y < alone.height(); ++y) {
        for (int x = 0; x < alone.width(); ++x) {
            if (alone.pixel(x, y) != 0xFFFFFF) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        }
    }
    const PixelRect& b = label.box;
    const int slack = (alone.scalePercent() + 99) / 100; // one pixel of the window, rounded up
    if (left < alone.toPixels(b.left) - slack || right > alone.toPixels(b.right) + slack ||
        top < alone.toPixels(b.top) - slack || bottom > alone.toPixels(b.bottom) + slack) {
        std::fprintf(stderr, "label \"%s\" at %d %%: ink (%d, %d)-(%d, %d), its box (%d, %d)-(%d, %d)\n",
                     label.firstLine, scalePercent, left, top, right, bottom, alone.toPixels(b.left),
                     alone.toPixels(b.top), alone.toPixels(b.right), alone.toPixels(b.bottom));
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<Canvas> drawBackground(const Typeface& type, int scalePercent, bool& labelsFit)
{
    auto canvas = std::make_unique<Canvas>(PanelLayout::kWidth, PanelLayout::kHeight, scalePercent);
    cairo_t* cr = canvas->context();
    drawRules(cr);
    for (const PanelLabel& label : PanelLayout::kLabels) {
        drawLabel(cr, type, label);
        labelsFit = labelFits(type, label, scalePercent) && labelsFit;
    }

    setColour(cr, 0x000000);
    TextRun title = type.layout(cr, FaceStyle::Bold, kTitleSize, "Tensora");
    const double x = std::round(PanelLayout::kTitleBox.centreX() - title.inkLeft - title.inkWidth / 2);
    const double baseline = std::round(PanelLayout::kTitleBox.bottom - (title.inkTop + title.inkHeight));
    Typeface::draw(cr, title, x, baseline);

    // The maker's name, small and grey in the bottom right corner.
    setColour(cr, 0x8C8C8C);
    TextRun maker = type.layout(cr, FaceStyle::Bold, 8, "VELDRAKE", 2);
    Typeface::draw(cr, maker, std::round(390 - maker.inkLeft - maker.inkWidth), 291);
    return canvas;
}
