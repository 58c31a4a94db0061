// SPDX-License-Identifier: MIT
#include "engine/backend/sdl/RuntimeOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <numeric>

#include "engine/backend/sdl/RendererChoice.h"
#include "engine/backend/sdl/Runtime.h"
#include "engine/testing/Script.h"

namespace mk::sdl {

namespace {

// Reads the command line into a RuntimeOptions and builds the --help text. The parser walks the
// arguments once and stops at the first bad one, returning false with a message in `error`; what
// it had read by then stays in `out`. Sizes and seeds go through helpers that check the text
// before converting it, because the C number readers accept more than an option should.
bool parseSize(const std::string& s, int& w, int& h) {
    auto x = s.find_first_of("xX");
    // Both sides must hold something: "x480" and "640x" fail here. A second x, as in "640x480x2",
    // lands in the height and fails its digit test.
    if (x == std::string::npos || x == 0 || x + 1 == s.size())
        return false;
    auto whole = [](const std::string& part, int& out) {
        // Five digits at most keep atoi within int: the largest it can be given is 99999. A sign
        // or a blank fails the loop below.
        if (part.empty() || part.size() > 5)
            return false;
        for (char c : part)
            if (c < '0' || c > '9')
                return false;
        out = std::atoi(part.c_str());
        return out >= 16 && out <= kMaxFrameSide;
    };
    // The sides can each be in range and the picture still too large: by the limits the error
    // message states, 8192x2048 is exactly the 16777216 pixels allowed, while 8192x4096 is
    // refused. The product is taken in long long, so it cannot overflow int.
    return whole(s.substr(0, x), w) && whole(s.substr(x + 1), h) &&
           static_cast<long long>(w) * h <= kMaxFramePixels;
}

// Accepts the whole range of 64 bits, up to 18446744073709551615, and writes `out` only on
// success.
bool parseSeed(const std::string& s, std::uint64_t& out) {
    // Digits only: the number reader would skip blanks and take a sign.
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an older error would
    // otherwise reject a good seed. 18446744073709551616 gives ERANGE and is refused.
    errno = 0;
    unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (errno != 0 || end != s.c_str() + s.size())
        return false;
    out = v;
    return true;
}

}  // namespace

// An option given twice keeps its last value. --help and --version only set a flag and do not end
// the loop, so a bad argument after them still makes the whole command line fail.
bool parseRuntimeOptions(int argc, const char* const* argv, RuntimeOptions& out,
                         std::string& error) {
    out = RuntimeOptions{};
    // The arguments are kept as typed, without the program's name; the loop below splits only its
    // own copies, so "--size=640x480" stays one entry here.
    for (int i = 1; i < argc; ++i) out.arguments.push_back(argv[i]);
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        auto eq = arg.find('=');
        // Only long options can carry a value after '='; "-h=1" stays whole and ends as an unknown
        // option. The first '=' splits, so "--data-dir=/tmp/a=b" gives the value "/tmp/a=b".
        bool inlineValue = arg.rfind("--", 0) == 0 && eq != std::string::npos;
        if (inlineValue) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        // Leaves the option's value in `value`, from after the '=' or from the next argument. In
        // the second case it moves the loop's own `i` on, so a branch must call it just once, and
        // before it reads `value`.
        auto needValue = [&]() -> bool {
            if (inlineValue && value.empty()) {
                error = arg + " needs a value, not an empty one";
                return false;
            }
            if (inlineValue)
                return true;
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like: in "--script --headless" the
            // script file is named "--headless" and headless mode stays off.
            value = argv[++i];
            // An empty folder or file name would quietly mean the default one (the player's
            // own save folder) or nothing at all.
            if (value.empty()) {
                error = arg + " needs a value, not an empty one";
                return false;
            }
            return true;
        };
        if (arg == "--headless") {
            out.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--version") {
            out.version = true;
        } else if (arg == "--demo") {
            out.demo = true;
        } else if (arg == "--data-dir") {
            if (!needValue())
                return false;
            out.dataDir = value;
        } else if (arg == "--assets") {
            if (!needValue())
                return false;
            out.assetsDir = value;
        } else if (arg == "--picture-cache") {
            if (!needValue())
                return false;
            out.pictureCache = value;
        } else if (arg == "--size") {
            if (!needValue())
                return false;
            if (!parseSize(value, out.width, out.height)) {
                error =
                    "--size expects WIDTHxHEIGHT in pixels (16 to 8192 each, 4096 x 4096 "
                    "in all at most), not '" +
                    value + "'";
                return false;
            }
        } else if (arg == "--seed") {
            if (!needValue())
                return false;
            // The seed is read into a local first, so out.seed is assigned only when the whole
            // text was a valid number.
            std::uint64_t seed = 0;
            if (!parseSeed(value, seed)) {
                error = "--seed expects a whole number of at least 0, not '" + value + "'";
                return false;
            }
            out.seed = seed;
        } else if (arg == "--script") {
            if (!needValue())
                return false;
            out.scriptFile = value;
        } else if (arg == "--trace") {
            if (!needValue())
                return false;
            out.traceFile = value;
        } else if (arg == "--record") {
            if (!needValue())
                return false;
            out.recordFile = value;
        } else if (arg == "--renderer") {
            if (!needValue())
                return false;
            // Parsed only to refuse a wrong name here, with a message; the text itself is stored,
            // which is the form chooseRenderer takes.
            RendererChoice choice;
            if (!parseRendererChoice(value, choice)) {
                error = "--renderer expects gl, cpu or auto, not '" + value + "'";
                return false;
            }
            out.renderer = value;
        } else {
            // `arg` has lost any inline value by now, so "--foo=1" is reported as '--foo'.
            error = "unknown option '" + arg + "'";
            return false;
        }
        // The flags call no needValue, so a value given to one is caught here, after its branch
        // has run: "--headless=1" sets the flag and then fails, and so does "--headless=" with
        // nothing after it. A new option without a value must join this list, or its inline value
        // would be dropped silently.
        if (inlineValue &&
            (arg == "--headless" || arg == "--help" || arg == "--version" || arg == "--demo")) {
            error = arg + " takes no value";
            return false;
        }
    }
    return true;
}

// The option list is written by hand, apart from the parser's chain of names, so an option added
// or renamed there has to be changed here too.
std::string runtimeUsage(const RuntimeSetup& setup) {
    const AppSetup& app = setup.app;
    const int w = static_cast<int>(app.frameSize.width), h = static_cast<int>(app.frameSize.height);
    // Reduces the frame to its shape: 960 x 640 has the common divisor 320 and prints as 3:2. The
    // gcd of two zeros is 0, and the lower bound of 1 keeps the divisions below defined for a
    // frame without a size.
    const int common = std::max(1, std::gcd(w, h));
    const std::string frame = std::to_string(w) + "x" + std::to_string(h);
    const std::string shape = std::to_string(w / common) + ":" + std::to_string(h / common);
    std::string text =
        "Usage: " + app.program +
        " [options]\n"
        "\n"
        "  --headless         no window and no audio device; game time runs as fast as\n"
        "                     the machine allows (use with --script)\n"
        "  --script FILE      drive the game with the lines of FILE (below)\n"
        "  --trace FILE       write every call across the platform edge as JSON lines\n"
        "  --record FILE      write the session as a script that replays it exactly\n"
        "                     (--script FILE replays it and checks that it ends the same)\n"
        "  --seed N           seed the random source and clocks (runs repeat exactly)\n"
        "  --size WxH         window or frame size in pixels (default: the largest " +
        shape + "\n                     window that fits; " + frame +
        " headless)\n"
        "  --renderer R       how a window draws: gl, cpu (the game's own renderer) or auto\n"
        "                     (default; GL unless its driver draws in software); also\n"
        "                     the MK_RENDERER variable\n"
        "  --data-dir DIR     save data folder (default $XDG_DATA_HOME/" +
        app.dataFolder +
        ")\n"
        "  --assets DIR       asset folder (default: the one installed with the program,\n"
        "                     or the one of its build tree)\n"
        "  --picture-cache DIR  keep decoded pictures in DIR for later starts (default for a\n"
        "                     window: $XDG_CACHE_HOME/" +
        app.dataFolder + "/pictures; none headless or with --script)\n";
    // Listed under the same condition on which runDesktop accepts --demo.
    if (setup.makeDemoApplication)
        text +=
            "  --demo             run the small demo scene instead of the game (checks the\n"
            "                     window, input and drawing on their own)\n";
    // The game's lines join the list as they are, so they must end with a newline of their own or
    // --help would continue their last line.
    text += setup.optionsUsage;
    text +=
        "  --help, --version\n"
        "\n"
        "Script lines (# starts a comment; X Y are window points from the bottom left, as in "
        "dumps):\n"
        "  wait S                      advance game time by S seconds in whole frames\n"
        "  tap X Y                     touch down, next frame touch up\n"
        "  down X Y [F], move X Y [F], up X Y [F], cancel [F]\n"
        "                              one touch event of finger F (default 0)\n"
        "  swipe X1 Y1 X2 Y2 S         down, moves spread over S seconds, up\n"
        "  tapnode NAME | #TAG         tap the centre of the first such node\n"
        "  key back                    the back key\n"
        "  press KEY, release KEY      a key down or up (back, space, a, 7, f1, ...)\n"
        "  pad BUTTON                  a game pad's button, pressed for a frame (a, b, start,\n"
        "                              up, down, left, right, trigger, ...)\n"
        "  size W H                    the window's frame becomes W x H pixels\n"
        "  background, foreground      the app's lifecycle\n"
        "  shot FILE                   PNG of the current frame\n"
        "  dump FILE                   JSON tree of the running scene\n"
        "  quit                        end (the app enters the background first)\n"
        "A recording starts with 'session SEED START W H' and its 'file NAME DATA' lines and\n"
        "ends with '" +
        expectForm(setup.app.sessionCounts) + "', which its replay must arrive at.\n";
    // The blank line belongs to the controls, so a game that gives none has no stray gap at the
    // end.
    if (!setup.controlsUsage.empty())
        text += "\n" + setup.controlsUsage;
    return text;
}

}  // namespace mk::sdl
