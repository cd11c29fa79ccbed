// Draws the editor's bitmaps and the small font's glyph table:
//   tensora-resource-generator [--fonts DIR] [--preview DIR] OUTPUT_DIR
// writes OUTPUT_DIR/bitmaps/*.bmp and OUTPUT_DIR/SmallFontGlyphs.cpp (the files committed
// in resources/), and with --preview PNG pictures of every bitmap and of the pages put
// together. The same input gives the same bytes on every run.
#include "resources/generator/Artwork.h"
#include "editor/PanelLayout.h"
#include "resources/generator/Preview.h"
#include "resources/generator/SmallFontAtlas.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct BitmapFile
{
    int id;
    const char* name;
    int width;
    int height;
};

// The names Tensora.rc gives the ids.
constexpr BitmapFile kFiles[] = {
    {1000, "background.bmp", 400, 300}, {1004, "type-key.bmp", 30, 30},
    {1005, "type-labels.bmp", 40, 100}, {1006, "slider-handle.bmp", 22, 22},
    {1007, "slider-track.bmp", 30, 100}, {1008, "knob.bmp", 28, 1708},
    {1009, "about.bmp", 250, 230},      {1010, "step-double.bmp", 9, 30},
    {1011, "step-halve.bmp", 9, 30},    {1012, "page-key.bmp", 20, 160},
};

bool makeDirectory(const std::string& path)
{
    if (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) {
        return true;
    }
    std::fprintf(stderr, "cannot make %s\n", path.c_str());
    return false;
}

// Every control rectangle of both pages must show plain white paper: the controls draw
// over it, and a page that detaches them shows what lies beneath.
bool backgroundLeavesControlsWhite(const Canvas& background)
{
    using namespace PanelLayout;
    std::vector<PixelRect> rects{kTypeButton, kTypeDisplay, kVolumeSlider, kPageButton};
    for (const KnobPlace& place : kKnobs) {
        rects.push_back(place.knob);
        rects.push_back(place.display);
    }
    for (int row = 0; row < kNumBoundRows; ++row) {
        for (int column = 0; column < kNumBoundColumns; ++column) {
            rects.push_back(boundDisplayRect(column, row));
            rects.push_back(halveKeyRect(column, row));
            rects.push_back(doubleKeyRect(column, row));
        }
    }
    bool ok = true;
    for (const PixelRect& r : rects) {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                if (background.pixel(x, y) != 0xFFFFFF) {
                    std::fprintf(stderr, "the background draws at (%d, %d), under the control at (%d, %d)-(%d, %d)\n", x,
                                 y, r.left, r.top, r.right, r.bottom);
                    ok = false;
                    y = r.bottom;
                    break;
                }
            }
        }
    }
    return ok;
}

int usage()
{
    std::fprintf(stderr, "usage: tensora-resource-generator [--fonts DIR] [--preview DIR] OUTPUT_DIR\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string fonts = "/usr/share/fonts/truetype/liberation2";
    std::string preview;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--fonts" || arg == "--preview") && i + 1 < argc) {
            (arg == "--fonts" ? fonts : preview) = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && output.empty()) {
            output = arg;
        } else {
            return usage();
        }
    }
    if (output.empty()) {
        return usage();
    }

    Typeface type(fonts);
    if (!type.loaded()) {
        return 1;
    }

    BitmapSet bitmaps;
    bitmaps[1000] = drawBackground(type);
    bitmaps[1004] = drawTypeKey();
    bitmaps[1005] = drawTypeLabels(type);
    bitmaps[1006] = drawSliderHandle();
    bitmaps[1007] = drawSliderTrack();
    bitmaps[1008] = drawKnob();
    bitmaps[1009] = drawAboutScreen(type);
    bitmaps[1010] = drawStepKey(true);
    bitmaps[1011] = drawStepKey(false);
    bitmaps[1012] = drawPageKey(type);
    const SmallFontAtlas font = renderSmallFont(type);

    bool ok = backgroundLeavesControlsWhite(*bitmaps[1000]);
    for (const BitmapFile& file : kFiles) {
        const Canvas& canvas = *bitmaps.at(file.id);
        if (canvas.width() != file.width || canvas.height() != file.height) {
            std::fprintf(stderr, "bitmap %d is %d x %d, not %d x %d\n", file.id, canvas.width(), canvas.height(),
                         file.width, file.height);
            ok = false;
        }
    }
    if (!ok) {
        return 1;
    }

    if (!makeDirectory(output) || !makeDirectory(output + "/bitmaps")) {
        return 1;
    }
    for (const BitmapFile& file : kFiles) {
        ok = bitmaps.at(file.id)->writeBmp(output + "/bitmaps/" + file.name) && ok;
    }
    const std::string source = smallFontSource(font);
    ok = writeFileBytes(output + "/SmallFontGlyphs.cpp", std::vector<std::uint8_t>(source.begin(), source.end())) && ok;

    if (!preview.empty()) {
        ok = makeDirectory(preview) && writePreviews(preview, bitmaps, font) && ok;
    }
    return ok ? 0 : 1;
}
