/*
 * Sets flat colours and gradients as the Cairo source and traces rounded outlines, which drawKey
 * combines into a key cap: the face with its border first, then the bevel lines over it. Colours
 * arrive as 0xRRGGBB and are split into Cairo's 0 to 1 channels. The setters leave the context's
 * source changed, so a caller sets the colour before each fill or stroke.
 */
#include "resources/generator/Shapes.h"

#include <cmath>

namespace {

void addStop(cairo_pattern_t* pattern, double offset, std::uint32_t rgb)
{
    cairo_pattern_add_color_stop_rgb(pattern, offset, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                                     (rgb & 0xFF) / 255.0);
}

} // namespace

void setColour(cairo_t* cr, std::uint32_t rgb, double alpha)
{
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

void roundedRectPath(cairo_t* cr, double x, double y, double width, double height, double radius)
{
    const double r = radius;
    // Without a new sub-path, Cairo would join the first arc to any current point by a line. The
    // arcs run clockwise from the top right, and Cairo draws the straight sides between them.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + width - r, y + height - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + height - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void setVerticalGradient(cairo_t* cr, double y0, std::uint32_t top, double y1, std::uint32_t bottom)
{
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y0, 0, y1);
    addStop(pattern, 0, top);
    addStop(pattern, 1, bottom);
    cairo_set_source(cr, pattern);
    // The context holds its own reference to the pattern, so ours can go at once.
    cairo_pattern_destroy(pattern);
}

void setHorizontalGradient(cairo_t* cr, double x0, std::uint32_t left, double x1, std::uint32_t right)
{
    cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, 0, x1, 0);
    addStop(pattern, 0, left);
    addStop(pattern, 1, right);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

// The half-unit offsets put a stroke one unit wide exactly on one row or column: the border at y +
// 0.5 covers y to y + 1, the bevel at y + 1.5 the row inside it.
void drawKey(cairo_t* cr, double x, double y, double width, double height, bool sunken, double radius)
{
    // Face.
    roundedRectPath(cr, x + 0.5, y + 0.5, width - 1, height - 1, radius);
    if (sunken) {
        setVerticalGradient(cr, y, 0xA4A4A4, y + height, 0xC6C6C6);
    } else {
        setVerticalGradient(cr, y, 0xF2F2F2, y + height, 0xC2C2C2);
    }
    // Keeps the path, so that the border follows the same outline.
    cairo_fill_preserve(cr);
    setColour(cr, 0x3C3C3C);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    // Bevel: light along the top inner edge of a raised key, shade along a sunken one's.
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, x + 1.5 + radius / 2, y + 1.5);
    cairo_line_to(cr, x + width - 1.5 - radius / 2, y + 1.5);
    setColour(cr, sunken ? 0x8A8A8A : 0xFFFFFF, 0.9);
    cairo_stroke(cr);
    if (!sunken) {
        cairo_move_to(cr, x + 1.5 + radius / 2, y + height - 1.5);
        cairo_line_to(cr, x + width - 1.5 - radius / 2, y + height - 1.5);
        setColour(cr, 0x9A9A9A, 0.8);
        cairo_stroke(cr);
    }
}
