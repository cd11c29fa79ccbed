// Small drawing helpers shared by the pictures.
#pragma once

#include <cairo.h>

#include <cstdint>

void setColour(cairo_t* cr, std::uint32_t rgb, double alpha = 1.0);
void roundedRectPath(cairo_t* cr, double x, double y, double width, double height, double radius);
// A vertical gradient from top to bottom colour over [y0, y1], set as the source.
void setVerticalGradient(cairo_t* cr, double y0, std::uint32_t top, double y1, std::uint32_t bottom);
void setHorizontalGradient(cairo_t* cr, double x0, std::uint32_t left, double x1, std::uint32_t right);

// A key cap filling the rectangle, raised (lit from above) or pressed in.
void drawKey(cairo_t* cr, double x, double y, double width, double height, bool sunken, double radius = 2.0);
