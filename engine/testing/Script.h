#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mk {

// One line of a script (see the runtime's --help): what to do and its arguments, with the
// line it came from for messages.
struct ScriptCommand {
    enum class Kind {
        Wait,
        Tap,
        Down,
        Move,
        Up,
        Cancel,
        Swipe,
        TapNode,
        KeyBack,
        Background,
        Foreground,
        Shot,
        Dump,
        Quit,
    };
    Kind kind = Kind::Wait;
    int line = 0;
    std::vector<float> numbers;  // coordinates, seconds
    int finger = 0;
    std::string text;        // file name, node name
    std::optional<int> tag;  // tapnode #TAG
};

struct Script {
    std::string file;
    std::vector<ScriptCommand> commands;
};

// Reads a whole script before anything runs, so a typo on the last line does not leave a run
// half done. On failure `error` is "FILE:LINE: expected ..." and the result is empty.
std::optional<Script> parseScript(const std::string& text, const std::string& fileName,
                                  std::string& error);
std::optional<Script> loadScript(const std::string& path, std::string& error);

}  // namespace mk
