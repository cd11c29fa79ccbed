// tensora-snapshot: draws the instrument's window in memory and writes it to a PNG file.
#include <cstdio>
#include <string>

#include "TensoraVersion.h"

#include "platform/gui/CFrame.h"
#include "tools/tensora-snapshot/PngFile.h"
#include "tools/tensora-snapshot/SnapshotOptions.h"
#include "tools/tensora-snapshot/SnapshotScene.h"

namespace {

// Nearest neighbour: every pixel becomes a square, for a closer look.
FrameBuffer enlarged(const FrameBuffer& picture, int scale)
{
    FrameBuffer out(picture.width() * scale, picture.height() * scale);
    for (CCoord y = 0; y < out.height(); ++y) {
        const std::uint32_t* in = picture.row(y / scale);
        std::uint32_t* row = out.row(y);
        for (CCoord x = 0; x < out.width(); ++x) {
            row[x] = in[x / scale];
        }
    }
    return out;
}

int fail(const std::string& message, int code = 1)
{
    std::fprintf(stderr, "tensora-snapshot: %s\n", message.c_str());
    return code;
}

} // namespace

// Here rather than with the demo, which the toolkit's tests link with fake bitmaps: the
// editor brings the plug-in and the module's own bitmaps.
std::unique_ptr<SnapshotScene> makeScene(SnapshotSceneKind kind, std::string& error, int uiScalePercent)
{
    return kind == SnapshotSceneKind::editor ? makeEditorScene(error, uiScalePercent)
                                             : makeDemoScene(error, uiScalePercent);
}

int main(int argc, char** argv)
{
    SnapshotOptions options;
    std::string error;
    if (!parseSnapshotOptions(argc, argv, options, error)) {
        return fail(error, 2);
    }
    if (options.help) {
        std::fputs(snapshotUsage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("tensora-snapshot %s\n", TENSORA_VERSION);
        return 0;
    }
    std::unique_ptr<SnapshotScene> scene = makeScene(options.scene, error, options.uiScale);
    if (scene == nullptr) {
        return fail(error);
    }
    // An index the scene does not have is a command line that asks for what is not there.
    if (!runActions(*scene, options.actions, error)) {
        return fail(error, 2);
    }
    scene->idle();
    if (options.list) {
        scene->list(stdout);
        return 0;
    }
    const FrameBuffer& picture = scene->frame().getFrameBuffer();
    if (!writePng(options.output, options.scale == 1 ? picture : enlarged(picture, options.scale), error)) {
        return fail(error);
    }
    return 0;
}
