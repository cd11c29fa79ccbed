/*
 * Turns the argument list into a SnapshotOptions record, stopping at the first mistake with a
 * message for the user. The main loop splits each argument into an option and its value, then
 * checks the value with small strict parsers that must consume the whole text. Mouse and value
 * actions go through parseAction and are queued in command-line order, because later ones act on
 * what earlier ones left behind. --shift is carried as a pending flag until the next action takes
 * it.
 */
#include "tools/tensora-snapshot/SnapshotOptions.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace {

// Coordinates far outside any window are still a place a held pointer can go; beyond
// this they are a typing error.
constexpr long kCoordinateLimit = 100000;
// A long because it is passed to wholeNumber as a bound; the error message is built from it too,
// so the two stay in step.
constexpr long kMaxScale = 8;

// Accepts text only if from_chars stops exactly at its end, so "12x", " 12", "+12" and "" all
// fail. A number outside low to high also returns false but has by then been stored in result, so
// use result only after true.
bool wholeNumber(const std::string& text, long low, long high, long& result)
{
    const char* end = text.data() + text.size();
    const auto [stop, code] = std::from_chars(text.data(), end, result);
    return !text.empty() && code == std::errc() && stop == end && result >= low && result <= high;
}

// from_chars also reads "inf" and "nan"; isfinite turns them away, so range checks in the callers
// need not consider NaN.
bool realNumber(const std::string& text, float& result)
{
    const char* end = text.data() + text.size();
    const auto [stop, code] = std::from_chars(text.data(), end, result);
    return !text.empty() && code == std::errc() && stop == end && std::isfinite(result);
}

// "X,Y"
bool point(const std::string& text, CPoint& p)
{
    // Splits at the first comma. In "1,2,3" the second part is "2,3", which wholeNumber refuses,
    // so extra coordinates are an error rather than ignored.
    const std::size_t comma = text.find(',');
    long x;
    long y;
    if (comma == std::string::npos || !wholeNumber(text.substr(0, comma), -kCoordinateLimit, kCoordinateLimit, x) ||
        !wholeNumber(text.substr(comma + 1), -kCoordinateLimit, kCoordinateLimit, y)) {
        return false;
    }
    p = {static_cast<CCoord>(x), static_cast<CCoord>(y)};
    return true;
}

// "A:B" split at the colon.
bool halves(const std::string& text, std::string& first, std::string& second)
{
    // Only the first colon splits; a further one stays in second and makes the number parser there
    // fail.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    first = text.substr(0, colon);
    second = text.substr(colon + 1);
    return true;
}

// Fills action from one option and its value. Fields that the kind does not use keep their
// defaults, and shift is left to the caller. On false the action may be half filled, so the caller
// drops it.
bool parseAction(const std::string& option, const std::string& text, SnapshotAction& action, std::string& error)
{
    action.text = option + " " + text;
    std::string first;
    std::string second;
    if (option == "--set") {
        action.kind = SnapshotAction::Kind::set;
        // The main loop has already cut "--set=3=0.5" at its first equals sign, so text is "3=0.5"
        // here, the same as after "--set 3=0.5".
        const std::size_t equals = text.find('=');
        if (equals == std::string::npos ||
            !wholeNumber(text.substr(0, equals), -2147483647L - 1, 2147483647L, action.index) ||
            !realNumber(text.substr(equals + 1), action.value)) {
            error = "--set: '" + text + "' is not INDEX=VALUE (a whole number and a number)";
            return false;
        }
        // Normalised, as a host sends it and as tensora-render takes it.
        if (action.value < 0.0f || action.value > 1.0f) {
            error = "--set: " + text.substr(equals + 1) + " is outside 0 to 1";
            return false;
        }
        return true;
    }
    if (option == "--click") {
        action.kind = SnapshotAction::Kind::click;
        if (!point(text, action.at)) {
            error = "--click: '" + text + "' is not X,Y";
            return false;
        }
        return true;
    }
    if (option == "--drag") {
        action.kind = SnapshotAction::Kind::drag;
        if (!halves(text, first, second) || !point(first, action.at) || !point(second, action.to)) {
            error = "--drag: '" + text + "' is not X1,Y1:X2,Y2";
            return false;
        }
        return true;
    }
    // No test for the option's name: the caller passes only --set, --click, --drag and --wheel,
    // and the first three have returned by now. A new kind of action needs its own branch before
    // this point.
    action.kind = SnapshotAction::Kind::wheel;
    if (!halves(text, first, second) || !point(first, action.at) || !realNumber(second, action.notches)) {
        error = "--wheel: '" + text + "' is not X,Y:NOTCHES";
        return false;
    }
    return true;
}

// True for a last dot followed by exactly three characters that spell png in either case: "a.PNG"
// has size 5 and its dot at 1, and 5 - 1 = 4.
bool endsInPng(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.size() - dot != 4 || name.find('/', dot) != std::string::npos) {
        return false;
    }
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) {
        // The cast to unsigned char matters: tolower is undefined for negative values, which a
        // plain char can hold for non-ASCII bytes.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension == "png";
}

} // namespace

bool parseSnapshotOptions(int argc, const char* const* argv, SnapshotOptions& options, std::string& error)
{
    // Starts from the defaults, so nothing from an earlier call survives. After a failure options
    // holds whatever was read before the mistake.
    options = SnapshotOptions{};
    bool sceneGiven = false;
    bool shiftPending = false;
    for (int i = 1; i < argc; ++i) {
        // Only arguments that begin with two dashes are split at an equals sign; "-o=a.png" stays
        // whole and ends as an unknown option.
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        // --option=value as well as --option value
        if (arg.rfind("--", 0) == 0) {
            const std::size_t equals = arg.find('=');
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
                arg.erase(equals);
                hasValue = true;
            }
        }
        const bool takesValue = arg == "-o" || arg == "--output" || arg == "--set" || arg == "--click" ||
                                arg == "--drag" || arg == "--wheel" || arg == "--scale" ||
                                arg == "--ui-scale";
        if (takesValue && !hasValue) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            // The next argument is taken as the value whatever it looks like, so "--click -5,10"
            // works although the value begins with a dash. Advancing i keeps the loop from reading
            // it again as an option.
            value = argv[++i];
        } else if (!takesValue && hasValue) {
            error = arg + " takes no value";
            return false;
        }

        if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--demo" || arg == "--editor") {
            const SnapshotSceneKind scene = arg == "--demo" ? SnapshotSceneKind::demo : SnapshotSceneKind::editor;
            // sceneGiven tells a chosen demo from the default one: --editor alone is fine, --demo
            // --editor is refused, and repeating the same option does no harm.
            if (sceneGiven && scene != options.scene) {
                error = "--demo and --editor exclude each other";
                return false;
            }
            options.scene = scene;
            sceneGiven = true;
        } else if (arg == "--list") {
            options.list = true;
        } else if (arg == "-o" || arg == "--output") {
            if (value.empty()) {
                error = arg + " needs a file name";
                return false;
            }
            if (!endsInPng(value)) {
                error = arg + ": '" + value + "' does not end in .png; tensora-snapshot writes PNG files only";
                return false;
            }
            options.output = value;
        } else if (arg == "--scale") {
            long scale;
            if (!wholeNumber(value, 1, kMaxScale, scale)) {
                error = "--scale: '" + value + "' is not a whole number from 1 to " + std::to_string(kMaxScale);
                return false;
            }
            options.scale = static_cast<int>(scale);
        } else if (arg == "--ui-scale") {
            // Compared as text, so "2.0" is refused. The result is kept as a percentage, which
            // holds 1.5 as the whole number 150.
            if (value != "1" && value != "1.5" && value != "2") {
                error = "--ui-scale: '" + value + "' is not 1, 1.5 or 2";
                return false;
            }
            options.uiScale = value == "1" ? 100 : (value == "1.5" ? 150 : 200);
        } else if (arg == "--shift") {
            shiftPending = true;
        } else if (arg == "--set" || arg == "--click" || arg == "--drag" || arg == "--wheel") {
            SnapshotAction action;
            if (!parseAction(arg, value, action, error)) {
                return false;
            }
            // Tested after the value was parsed, so a malformed --set reports its own error first.
            if (shiftPending && action.kind == SnapshotAction::Kind::set) {
                error = "--shift holds Shift for a mouse action, not for --set";
                return false;
            }
            // The flag covers one action only; clearing it here means each shifted action needs
            // its own --shift. Other options in between, such as --list, leave it pending.
            action.shift = shiftPending;
            shiftPending = false;
            options.actions.push_back(action);
        } else {
            error = "unknown option '" + std::string(argv[i]) + "' (--help lists them)";
            return false;
        }
    }
    // Still pending here means no action followed the last --shift.
    if (shiftPending) {
        error = "--shift must come before the mouse action it holds Shift for";
        return false;
    }
    return true;
}

// Returns one string literal, joined from the adjacent pieces, so the caller has nothing to free.
// The limits and defaults in it are typed by hand and must be changed together with kMaxScale and
// SnapshotOptions.
const char* snapshotUsage()
{
    return "usage: tensora-snapshot [--demo | --editor] [ACTION...] [-o FILE.png]\n"
           "\n"
           "Builds the instrument's window in memory, with no window system, applies the actions\n"
           "in order (each followed by one idle round, as a host gives) and writes the picture\n"
           "to a PNG file.\n"
           "\n"
           "  --demo               one control of each kind on the background (the default)\n"
           "  --editor             the instrument's own editor\n"
           "  -o, --output FILE    the PNG file, ending in .png (default tensora-snapshot.png)\n"
           "  --scale N            write every pixel as N x N (1 to 8, default 1)\n"
           "  --ui-scale S         draw the window at scale S, as a high-density screen shows\n"
           "                       it: 1, 1.5 or 2 (default 1)\n"
           "  --list               print the scene's controls with their indices and values, after\n"
           "                       the actions, and stop\n"
           "  --version            the version of tensora-snapshot\n"
           "  -h, --help           this text\n"
           "\n"
           "Actions (coordinates in pixels of the picture from its top-left corner):\n"
           "  --set INDEX=VALUE    push VALUE (0 to 1) to the control with tag INDEX (demo) or to\n"
           "                       the plug-in's parameter INDEX (editor), as host automation does\n"
           "  --click X,Y          press and release the left button at X,Y\n"
           "  --drag X1,Y1:X2,Y2   press at X1,Y1, move to X2,Y2 pixel by pixel, release there\n"
           "  --wheel X,Y:NOTCHES  turn the wheel at X,Y; positive turns away from you\n"
           "  --shift              hold Shift during the next --click, --drag or --wheel\n";
}
