// Pictures for people, not for the module: each bitmap as PNG, a strip of display texts in
// the small font, and the two pages and the about screen put together as the editor
// places them (the value displays drawn as the toolkit draws them: white small-font text
// centred on a black 50 x 15 box).
#pragma once

#include "resources/generator/Canvas.h"
#include "resources/generator/SmallFontAtlas.h"

#include <map>
#include <memory>
#include <string>

using BitmapSet = std::map<int, std::unique_ptr<Canvas>>;

// At 100 percent the pictures of every bitmap, the font strips and the pages; at the other
// scales the bitmaps alone (tensora-snapshot --ui-scale shows the pages at every scale).
bool writePreviews(const std::string& dir, const BitmapSet& bitmaps, const SmallFontAtlas& font, int scalePercent);
