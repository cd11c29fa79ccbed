// The Liberation Sans faces, loaded from their files through FreeType (never through
// fontconfig, whose machine or user settings could swap a face or change its hinting),
// and text set with the face's kerning on whole pixels.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

enum class FaceStyle { Regular, Bold, Italic };

struct TextRun
{
    std::vector<cairo_glyph_t> glyphs; // positioned with the pen starting at (0, 0)
    double advance = 0;                // pen movement over the whole run
    double inkLeft = 0;                // ink box relative to the pen start and baseline
    double inkTop = 0;
    double inkWidth = 0;
    double inkHeight = 0;
};

class Typeface
{
public:
    // fontDir holds LiberationSans-Regular.ttf, -Bold.ttf and -Italic.ttf.
    explicit Typeface(const std::string& fontDir);
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    bool loaded() const { return ok; }

    // Selects the face at a pixel size, with the fixed rendering settings (grey
    // anti-aliasing, slight vertical hinting, whole-pixel metrics).
    void select(cairo_t* cr, FaceStyle style, double pixelSize,
                cairo_hint_style_t hinting = CAIRO_HINT_STYLE_SLIGHT) const;

    // Lays out UTF-8 text; tracking adds whole pixels between letters, so that every pen
    // position stays on a whole pixel and equal gaps look equal.
    TextRun layout(cairo_t* cr, FaceStyle style, double pixelSize, const std::string& utf8, int tracking = 0,
                   cairo_hint_style_t hinting = CAIRO_HINT_STYLE_SLIGHT) const;

    // Draws a run with its pen starting at (x, baseline).
    static void draw(cairo_t* cr, const TextRun& run, double x, double baseline);

    // Draws text with its ink centred on centreX and its baseline at baseline (x rounded to
    // whole pixels); answers the run.
    TextRun drawCentred(cairo_t* cr, FaceStyle style, double pixelSize, const std::string& utf8, double centreX,
                        double baseline, int tracking = 0,
                        cairo_hint_style_t hinting = CAIRO_HINT_STYLE_SLIGHT) const;

private:
    struct Face;
    const Face& face(FaceStyle style) const;

    void* library = nullptr; // FT_Library
    std::vector<Face*> faces;
    bool ok = false;
};
