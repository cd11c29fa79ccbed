/*
 * Writes PNG files for looking at the generated bitmaps, the small font and the assembled editor
 * pages. writePreviews saves each bitmap at the scale it is given; at 100 percent it goes on to
 * the font samples and three mock-ups. Each mock-up starts with placeCommonControls, which lays
 * the background and shared controls, and then adds what is particular to its page. Pictures are
 * copied by blit, while text is blended straight into the surface's memory by drawSmallText.
 */
#include "resources/generator/Preview.h"
#include "editor/PanelLayout.h"

#include <cmath>
#include <cstring>

using namespace PanelLayout;

namespace {

// Copies width x height pixels from the source, starting at row sourceTop, to (x, y). The whole
// source is shifted up so that this row lands on y, and the clip hides the other frames: row 840
// drawn at y = 25 puts the source's origin at -815. Nothing is rescaled, so both canvases must be
// at 100 percent.
void blit(Canvas& target, const Canvas& source, int sourceTop, int width, int height, int x, int y)
{
    cairo_t* cr = target.context();
    cairo_save(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    cairo_set_source_surface(cr, source.surface(), x, y - sourceTop);
    cairo_paint(cr);
    cairo_restore(cr);
}

void fillRect(Canvas& target, const PixelRect& r, double grey)
{
    cairo_t* cr = target.context();
    cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_fill(cr);
}

// Text in the small font, white over what is there, as the toolkit's display draws it.
void drawSmallText(Canvas& target, const SmallFontAtlas& font, const char* text, int penX, int baseline)
{
    cairo_surface_t* surface = target.surface();
    // Cairo has to finish its pending drawing before the pixels are changed directly, and has to
    // be told afterwards with cairo_surface_mark_dirty.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (const char* p = text; *p != 0; ++p) {
        // Through unsigned char, so bytes above 127 don't turn negative where char is signed.
        // Characters outside the font's range are skipped without moving the pen, just as
        // textWidth leaves them out, so centring stays right.
        const int c = static_cast<unsigned char>(*p);
        if (c < kSmallFontFirst || c > kSmallFontLast) {
            continue;
        }
        const AtlasGlyph& g = font.glyphs[static_cast<std::size_t>(c - kSmallFontFirst)];
        for (int gy = 0; gy < g.height; ++gy) {
            for (int gx = 0; gx < g.width; ++gx) {
                const int x = penX + g.bearingX + gx;
                const int y = baseline - g.bearingY + gy;
                if (x < 0 || y < 0 || x >= target.width() || y >= target.height()) {
                    continue;
                }
                const int a = font.coverage[static_cast<std::size_t>(g.atlasY + gy) * font.width + g.atlasX + gx];
                unsigned char* px = data + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4;
                for (int k = 0; k < 3; ++k) {
                    // Blends towards white by the coverage a, with 127 added to round to nearest:
                    // a value of 100 at a = 128 gives 45467 / 255 = 178. The fourth byte of the
                    // pixel is unused in this format and left alone.
                    px[k] = static_cast<unsigned char>((px[k] * (255 - a) + 255 * a + 127) / 255);
                }
            }
        }
        penX += g.advance;
    }
    cairo_surface_mark_dirty(surface);
}

int textWidth(const SmallFontAtlas& font, const char* text)
{
    int width = 0;
    for (const char* p = text; *p != 0; ++p) {
        const int c = static_cast<unsigned char>(*p);
        if (c >= kSmallFontFirst && c <= kSmallFontLast) {
            width += font.glyphs[static_cast<std::size_t>(c - kSmallFontFirst)].advance;
        }
    }
    return width;
}

void drawDisplay(Canvas& target, const SmallFontAtlas& font, const PixelRect& r, const char* text)
{
    fillRect(target, r, 0);
    // Integer halves keep the text on whole pixels; an odd remainder goes to the right, so 31
    // pixels of text in 50 leave 9 before and 10 after.
    const int x = r.left + (r.width() - textWidth(font, text)) / 2;
    const int baseline = r.top + (r.height() - (font.ascent + font.descent)) / 2 + font.ascent;
    drawSmallText(target, font, text, x, baseline);
}

// Display texts of the first program, in the order of the knobs.
const char* const kMainTexts[13] = {"5.40", "1140.00", "0.52", "0.17", "60.97", "0.003000", "0.000050",
                                    "33%",  "12%",     "10",   "30",   "4",     "1.00"};
// Indexed by row, then column: about a tenth of the first five main texts, then about ten times
// them.
const char* const kBoundTexts[2][5] = {{"0.54", "114.00", "0.05", "0.02", "6.10"},
                                       {"54.00", "11400.00", "5.19", "1.71", "609.70"}};

// The background goes first because it covers the whole page, and the slider's track before its
// handle. Without the top row, the first kNumTopRowKnobs knobs and their displays are left out,
// which leaves that space to the caller.
void placeCommonControls(Canvas& page, const BitmapSet& b, const SmallFontAtlas& font, bool withTopRow)
{
    blit(page, *b.at(1000), 0, kWidth, kHeight, 0, 0);
    for (int i = 0; i < kNumKnobs; ++i) {
        if (i < kNumTopRowKnobs && !withTopRow) {
            continue;
        }
        // Spreads the pointers over the 61 frames for show, unrelated to the texts: knob 0 gets
        // frame 30, straight up, and knob 5 gets 65 % 61 = 4.
        const int frame = (30 + 7 * i) % 61;
        blit(page, *b.at(1008), frame * 28, 28, 28, kKnobs[i].knob.left, kKnobs[i].knob.top);
        drawDisplay(page, font, kKnobs[i].display, kMainTexts[i]);
    }
    blit(page, *b.at(1004), 0, 30, 15, kTypeButton.left, kTypeButton.top);
    blit(page, *b.at(1005), 20, 40, 20, kTypeDisplay.left, kTypeDisplay.top);
    blit(page, *b.at(1007), 0, 30, 100, kVolumeSlider.left, kVolumeSlider.top);
    const double volume = 0.7;
    // The handle's top runs from 162 at full volume down 75 pixels to 237 at zero; 0.7 gives 22.5,
    // rounded to 23, so 185.
    const int handleTop = 162 + static_cast<int>(std::lround((1 - volume) * 75));
    blit(page, *b.at(1006), 0, 22, 22, kVolumeSlider.left + kVolumeHandleOffsetX, handleTop);
    blit(page, *b.at(1012), 0, 20, 80, kPageButton.left, kPageButton.top);
}

bool writeFontStrip(const std::string& path, const SmallFontAtlas& font)
{
    static const char* const samples[] = {"1140.00", "0.003000", "33%", "5%", "-12.50", "0.000050", "60.97", "609.70"};
    Canvas strip(4 * 56 + 4, 2 * 19 + 4);
    for (int i = 0; i < 8; ++i) {
        // Boxes of 50 x 15 at a pitch of 56 x 19, four to a row: sample 5 sits in column 1, row 1,
        // at (58, 21).
        const PixelRect r{2 + (i % 4) * 56, 2 + (i / 4) * 19, 2 + (i % 4) * 56 + 50, 2 + (i / 4) * 19 + 15};
        drawDisplay(strip, font, r, samples[i]);
    }
    Canvas all(font.width + 4, font.height + 4 + 20);
    fillRect(all, {0, 0, all.width(), all.height()}, 0);
    drawSmallText(all, font, "0123456789 .,%-+ AaBbEeKkPp", 2, 14);
    return strip.writePng(path + "/font-strip.png") && all.writePng(path + "/font-sample.png");
}

} // namespace

// The directory must already exist. Each write stands before "&& ok", so one failure doesn't stop
// the later files but still makes the result false.
bool writePreviews(const std::string& dir, const BitmapSet& bitmaps, const SmallFontAtlas& font, int scalePercent)
{
    bool ok = true;
    const char* suffix = scalePercent == 150 ? "@1.5x" : scalePercent == 200 ? "@2x" : "";
    for (const auto& [id, canvas] : bitmaps) {
        ok = canvas->writePng(dir + "/bitmap-" + std::to_string(id) + suffix + ".png") && ok;
    }
    // The mock-ups place bitmaps pixel for pixel on a panel of logical size, which only fits at
    // 100 percent.
    if (scalePercent != 100) {
        return ok;
    }
    ok = writeFontStrip(dir, font) && ok;

    Canvas main(kWidth, kHeight);
    placeCommonControls(main, bitmaps, font, true);
    ok = main.writePng(dir + "/mockup-main.png") && ok;

    Canvas borders(kWidth, kHeight);
    placeCommonControls(borders, bitmaps, font, false);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 5; ++column) {
            const PixelRect h = halveKeyRect(column, row);
            const PixelRect d = doubleKeyRect(column, row);
            blit(borders, *bitmaps.at(1011), 0, 9, 15, h.left, h.top);
            // One key of the ten is shown from the strip's second cell, to preview its other
            // state.
            blit(borders, *bitmaps.at(1010), (column == 2 && row == 0) ? 15 : 0, 9, 15, d.left, d.top);
            drawDisplay(borders, font, boundDisplayRect(column, row), kBoundTexts[row][column]);
        }
    }
    ok = borders.writePng(dir + "/mockup-borders.png") && ok;

    Canvas about(kWidth, kHeight);
    placeCommonControls(about, bitmaps, font, true);
    // Laid last, over a complete main page.
    blit(about, *bitmaps.at(1009), 0, 250, 230, kAboutShown.left, kAboutShown.top);
    ok = about.writePng(dir + "/mockup-about.png") && ok;
    return ok;
}
