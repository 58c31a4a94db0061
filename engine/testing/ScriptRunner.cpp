// SPDX-License-Identifier: MIT
#include "engine/testing/ScriptRunner.h"

#include <cmath>
#include <filesystem>

#include "engine/core/KeyCode.h"
#include "engine/core/PlatformInput.h"
#include "engine/core/Trace.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/testing/Harness.h"

namespace mk {

using Kind = ScriptCommand::Kind;

// Plays a parsed script against the harness in slices, one slice before each frame. beforeFrame()
// first finishes what earlier commands left open (a tap or pad button to release, a swipe, a wait)
// and then runs commands in order until one needs a frame to pass. Commands that take time park
// their remainder in members instead of looping, so control goes back to the caller between
// frames. A quit, an error or the end of the script sets done_, and from then on beforeFrame()
// returns false.
ScriptRunner::ScriptRunner(Script script, Harness& harness, Hooks hooks, double frameSeconds)
    : script_(std::move(script)),
      harness_(harness),
      hooks_(std::move(hooks)),
      frameSeconds_(frameSeconds > 0 ? frameSeconds : 1.0 / 45) {}

// Zero or negative time is no frame at all; any other time is at least one. With 1/45 s frames,
// 0.05 s is 2.25 frames and becomes 3.
int ScriptRunner::framesFor(double seconds) const {
    if (seconds <= 0)
        return 0;
    // Whole frames covering the time; the small slack keeps 1.0 s at 45 frames, not 46.
    return std::max(1, static_cast<int>(std::ceil(seconds / frameSeconds_ - 1e-6)));
}

// Returns false so that callers can return its result directly. It is done_, not that false, that
// stops the script, and the non-empty error_ is what failed() looks at.
bool ScriptRunner::fail(const ScriptCommand& cmd, const std::string& what) {
    error_ = script_.file + ":" + std::to_string(cmd.line) + ": " + what;
    done_ = true;
    return false;
}

bool ScriptRunner::writeFile(const ScriptCommand& cmd, const std::string& bytes) {
    // A recording writes only into the data folder it replays in (its names are plain); a
    // script of one's own writes where it says, making folders as needed. Either way the file
    // is replaced, never written through a link that stands in its place.
    const std::string target =
        script_.session ? FileUtils::getInstance().getWritablePath() + cmd.text : cmd.text;
    std::filesystem::path path(target);
    std::error_code ec;
    // The error code is not read: a folder that could not be made shows up as the failed write
    // below.
    if (!script_.session && path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    if (!FileUtils::writeFileAtomically(target, bytes))
        return fail(cmd, "cannot write '" + target + "'");
    return true;
}

bool ScriptRunner::beforeFrame() {
    if (done_)
        return false;
    // The finger lifts before any new command runs, so a tap is held for exactly one frame and the
    // next tap can use the same finger.
    if (pendingUp_) {
        pendingUp_ = false;
        harness_.touchUp(upAt_, upFinger_);
    }
    // padUp_ is emptied in the same step that reads it, so the button is released once, one frame
    // after its press.
    if (padUp_)
        harness_.padRelease(*std::exchange(padUp_, std::nullopt));
    // From x 0 to 100 over 4 frames the moves land at 25, 50, 75 and 100. The last move and the
    // lift share one call, which then goes on to the next commands.
    if (swipe_.active) {
        ++swipe_.done;
        float t = static_cast<float>(swipe_.done) / static_cast<float>(swipe_.frames);
        Vec2 p(swipe_.x1 + (swipe_.x2 - swipe_.x1) * t, swipe_.y1 + (swipe_.y2 - swipe_.y1) * t);
        harness_.touchMove(p, 0);
        if (swipe_.done < swipe_.frames)
            return true;
        swipe_.active = false;
        harness_.touchUp(p, 0);
    }
    if (waitFrames_ > 0) {
        --waitFrames_;
        return true;
    }
    while (next_ < script_.commands.size()) {
        const ScriptCommand& cmd = script_.commands[next_++];
        // True: a frame must pass before the next command.
        bool needsFrame = runCommand(cmd);
        // Tested before needsFrame, because quit and errors also return false from runCommand(),
        // which alone would mean "carry on with the next command".
        if (done_)
            return false;
        if (needsFrame)
            return true;
    }
    // The script ran out without a quit command, so quit_ stays false and quitRequested() can tell
    // the two endings apart.
    done_ = true;
    return false;
}

bool ScriptRunner::runCommand(const ScriptCommand& cmd) {
    const auto& n = cmd.numbers;
    auto tapAt = [&](Vec2 p) {
        harness_.touchDown(p, 0);
        pendingUp_ = true;
        upAt_ = p;
        upFinger_ = 0;
        return true;
    };
    switch (cmd.kind) {
        case Kind::Wait: {
            int frames = framesFor(cmd.seconds);
            if (frames == 0)
                return false;
            // Returning true already spends one frame: a wait of 3 frames stores 2, which later
            // calls count down.
            waitFrames_ = frames - 1;
            return true;
        }
        case Kind::Tap:
            return tapAt({n[0], n[1]});
        case Kind::Down:
            harness_.touchDown({n[0], n[1]}, cmd.finger);
            return false;
        case Kind::Move:
            harness_.touchMove({n[0], n[1]}, cmd.finger);
            return false;
        case Kind::Up:
            harness_.touchUp({n[0], n[1]}, cmd.finger);
            return false;
        case Kind::Cancel:
            harness_.touchCancel(cmd.finger);
            return false;
        case Kind::Swipe:
            harness_.touchDown({n[0], n[1]}, 0);
            // At least one frame, since beforeFrame() divides by this count. A swipe of 0 s goes
            // straight to its end point on the next call.
            swipe_ = {true, n[0], n[1], n[2], n[3], std::max(1, framesFor(n[4])), 0};
            return true;
        case Kind::TapNode: {
            // The node is looked up when the command runs, so it may have been created by earlier
            // frames. A tag takes precedence over a name.
            Node* node = cmd.tag ? harness_.findByTag(*cmd.tag) : harness_.find(cmd.text);
            if (!node)
                return fail(cmd, cmd.tag ? "no node with the tag " + std::to_string(*cmd.tag)
                                         : "no node named '" + cmd.text + "'");
            return tapAt(Harness::centreOf(node));
        }
        case Kind::KeyBack:
            harness_.keyBack();
            return false;
        case Kind::Press:
        case Kind::Release:
            if (auto key = keyFromName(cmd.text))
                cmd.kind == Kind::Press ? harness_.keyPress(*key) : harness_.keyRelease(*key);
            return false;
        case Kind::Pad:
            if (auto button = padButtonFromName(cmd.text)) {
                harness_.padPress(*button);
                padUp_ = button;
                return true;
            }
            return false;
        case Kind::Size: {
            const int w = static_cast<int>(n[0]), h = static_cast<int>(n[1]);
            if (hooks_.resize)
                hooks_.resize(w, h);
            else
                input::frameResized(w, h);
            return false;
        }
        case Kind::Background:
            hooks_.background ? hooks_.background() : harness_.enterBackground();
            return false;
        case Kind::Foreground:
            hooks_.foreground ? hooks_.foreground() : harness_.enterForeground();
            return false;
        case Kind::Shot: {
            Image image = hooks_.capture ? hooks_.capture() : Image{};
            std::string png;
            auto& encode = mediaServices().encodePng;
            // A missing hook, an empty picture, no encoder and a failed encoding all end the
            // script with the same error.
            if (image.empty() || !encode || !encode(image, png))
                return fail(cmd, "cannot make a picture of the frame");
            // The result can be dropped: a failed write has already set done_ through fail().
            writeFile(cmd, png);
            return false;
        }
        case Kind::Dump:
            writeFile(cmd, valueToJson(Value(harness_.dump())) + "\n");
            return false;
        case Kind::Quit:
            quit_ = true;
            done_ = true;
            if (hooks_.quit)
                hooks_.quit();
            return false;
    }
    return false;
}

}  // namespace mk
