/*
 * Loads three font files through FreeType, wraps each for Cairo, and sets text with them. The
 * constructor must succeed, as loaded() tells, before text is laid out. layout() selects the face
 * on the context, turns UTF-8 into glyph indices and moves a pen over them on whole pixels;
 * drawCentred() shifts the resulting run by its ink box and hands it to draw(). Character lookup
 * and kerning come from the FreeType face, advances and ink boxes from Cairo's scaled font.
 */
#include "resources/generator/Typeface.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <cmath>
#include <cstdio>
#include <cstdlib>

struct Typeface::Face
{
    FT_Face ft = nullptr;
    cairo_font_face_t* cairo = nullptr;
};

namespace {

// In the order of FaceStyle, whose value is the index face() uses.
const char* const kFaceFiles[] = {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf"};

// The lead byte's high bits tell how many continuation bytes follow, each adding six bits. For
// 0xC3 0xA9 the lead leaves 3, and (3 << 6) | 0x29 gives U+00E9.
std::u32string decodeUtf8(const std::string& text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t code = 0;
        int extra = 0;
        if (c < 0x80) {
            code = c;
        } else if ((c >> 5) == 0x6) {
            code = c & 0x1F;
            extra = 1;
        } else if ((c >> 4) == 0xE) {
            code = c & 0x0F;
            extra = 2;
        } else {
            code = c & 0x07;
            extra = 3;
        }
        ++i;
        for (int k = 0; k < extra && i < text.size(); ++k, ++i) {
            code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        }
        out.push_back(code);
    }
    return out;
}

} // namespace

Typeface::Typeface(const std::string& fontDir)
{
    // Settings from the environment would change the hinting, and so every pixel.
    unsetenv("FREETYPE_PROPERTIES");
    // FreeType reads FREETYPE_PROPERTIES while it starts, so the variable has to be gone before
    // this call.
    FT_Library ft = nullptr;
    if (FT_Init_FreeType(&ft) != 0) {
        std::fprintf(stderr, "FreeType does not start\n");
        return;
    }
    library = ft;
    // Fixes the TrueType hinting interpreter before any face is loaded, so that glyph shapes do
    // not hang on the library's default.
    FT_UInt interpreter = TT_INTERPRETER_VERSION_40;
    FT_Property_Set(ft, "truetype", "interpreter-version", &interpreter);

    ok = true;
    for (const char* file : kFaceFiles) {
        // Stored even if loading fails, which keeps the positions in step with FaceStyle; the loop
        // goes on so that every file that fails is reported.
        Face* f = new Face;
        faces.push_back(f);
        const std::string path = fontDir + "/" + file;
        if (FT_New_Face(ft, path.c_str(), 0, &f->ft) != 0) {
            std::fprintf(stderr, "cannot load %s (Debian package fonts-liberation2)\n", path.c_str());
            f->ft = nullptr;
            ok = false;
            continue;
        }
        f->cairo = cairo_ft_font_face_create_for_ft_face(f->ft, 0);
    }
}

Typeface::~Typeface()
{
    for (Face* f : faces) {
        if (f->cairo != nullptr) {
            cairo_font_face_destroy(f->cairo);
        }
        // Cairo may keep the face until its font cache lets go; the process ends soon after.
        delete f;
    }
}

const Typeface::Face& Typeface::face(FaceStyle style) const
{
    return *faces[static_cast<std::size_t>(style)];
}

void Typeface::select(cairo_t* cr, FaceStyle style, double pixelSize, cairo_hint_style_t hinting) const
{
    cairo_set_font_face(cr, face(style).cairo);
    cairo_set_font_size(cr, pixelSize);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_font_options_set_hint_style(options, hinting);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

TextRun Typeface::layout(cairo_t* cr, FaceStyle style, double pixelSize, const std::string& utf8, int tracking,
                         cairo_hint_style_t hinting) const
{
    select(cr, style, pixelSize, hinting);
    const Face& f = face(style);
    cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
    // Kerning is read in unscaled font units, independent of whatever size the FreeType face is
    // set to. At 11 pixels and 2048 units per em, a kern of -152 is -0.82 pixels and moves the pen
    // back by 1.
    const double unitsToPixels = pixelSize / f.ft->units_per_EM;

    TextRun run;
    double pen = 0;
    FT_UInt previous = 0;
    const std::u32string text = decodeUtf8(utf8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const FT_UInt index = FT_Get_Char_Index(f.ft, text[i]);
        if (index == 0) {
            std::fprintf(stderr, "warning: U+%04X is not in the face\n", static_cast<unsigned>(text[i]));
        }
        // Index 0 is the missing glyph, which takes no part in kerning on either side.
        if (previous != 0 && index != 0) {
            FT_Vector kern{};
            if (FT_Get_Kerning(f.ft, previous, index, FT_KERNING_UNSCALED, &kern) == 0) {
                pen += std::round(static_cast<double>(kern.x) * unitsToPixels);
            }
        }
        // Tracking goes between letters only, so neither the first glyph's place nor the final
        // advance includes a stray gap.
        if (i > 0) {
            pen += tracking;
        }
        cairo_glyph_t glyph{index, std::round(pen), 0};
        cairo_text_extents_t extents;
        cairo_scaled_font_glyph_extents(scaled, &glyph, 1, &extents);
        run.glyphs.push_back(glyph);
        pen += extents.x_advance;
        previous = index;
    }
    run.advance = pen;
    cairo_text_extents_t ink;
    // Measured over the placed glyphs together, so the box covers the ink of the whole run, which
    // can differ from the pen's advance.
    cairo_scaled_font_glyph_extents(scaled, run.glyphs.data(), static_cast<int>(run.glyphs.size()), &ink);
    run.inkLeft = ink.x_bearing;
    run.inkTop = ink.y_bearing;
    run.inkWidth = ink.width;
    run.inkHeight = ink.height;
    return run;
}

// Glyph indices mean something only in the face they came from, so the context must still have the
// font that layout() selected. The run is copied and stays reusable at other places.
void Typeface::draw(cairo_t* cr, const TextRun& run, double x, double baseline)
{
    std::vector<cairo_glyph_t> placed = run.glyphs;
    for (cairo_glyph_t& g : placed) {
        g.x += x;
        g.y += baseline;
    }
    cairo_show_glyphs(cr, placed.data(), static_cast<int>(placed.size()));
}

TextRun Typeface::drawCentred(cairo_t* cr, FaceStyle style, double pixelSize, const std::string& utf8,
                              double centreX, double baseline, int tracking, cairo_hint_style_t hinting) const
{
    TextRun run = layout(cr, style, pixelSize, utf8, tracking, hinting);
    // Centres the visible ink, not the advance: with centreX 50, inkLeft 1 and inkWidth 20 the pen
    // starts at 39, and the ink spans 40 to 60.
    const double x = std::round(centreX - run.inkLeft - run.inkWidth / 2);
    draw(cr, run, x, baseline);
    return run;
}
