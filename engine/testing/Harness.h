// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Value.h"
#include "engine/core/GamePad.h"
#include "engine/core/KeyCode.h"

namespace mk {

class Application;
class Node;
class Renderer;
class Scene;

struct HarnessOptions {
    // The screen in pixels; 0 takes the installed AppSetup's frame size.
    int widthPixels = 0;
    int heightPixels = 0;
    std::uint64_t seed = 1;
    std::int64_t startUnixSeconds = 1700000000;  // 2023-11-14, a Tuesday
    bool utcCalendar = true;
};

// Drives the director without a window, laid out in the AppSetup's design size: fixed frames
// of 1/45 s, seeded random numbers and clocks that follow game time, injected touches and
// keys, the app's lifecycle, node lookup and a dump of the scene tree. Tests use it directly;
// script mode builds on it.
//
// Input is delivered at once, between frames, as a window delivers it before the next frame.
class Harness {
public:
    static constexpr double kFrameSeconds = 1.0 / 45;

    explicit Harness(HarnessOptions options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // The app whose lifecycle methods run; launch() also calls applicationDidFinishLaunching.
    void setApplication(Application* app) { app_ = app; }
    bool launch(Application& app);
    // Drawn into after every frame (script mode's screenshots; tests with a RecordingRenderer).
    void setRenderer(Renderer* renderer);
    // Called after every frame with the frame count.
    std::function<void(std::uint64_t)> onFrame;

    // --- time ----------------------------------------------------------------------------------
    void step();
    // Whole frames covering `seconds` (at least one when seconds > 0).
    void advance(double seconds);
    double time() const;
    std::uint64_t frames() const;

    // --- input (design points) -----------------------------------------------------------------
    void touchDown(Vec2 p, int finger = 0);
    void touchMove(Vec2 p, int finger = 0);
    void touchUp(Vec2 p, int finger = 0);
    void touchCancel(int finger = 0);
    // Down, one frame, up.
    void tap(Vec2 p, int finger = 0);
    void tap(float x, float y) { tap(Vec2(x, y)); }
    // Taps the centre of the first node (depth first in drawing order) with that name or tag;
    // false when there is none.
    bool tapNode(const std::string& name);
    bool tapNode(int tag);
    // Down, moves spread over `seconds` frame by frame, up.
    void swipe(Vec2 from, Vec2 to, double seconds, int finger = 0);
    void keyPress(KeyCode key);
    void keyRelease(KeyCode key);
    // The back key, pressed and released.
    void keyBack();
    // A virtual game pad's input, through the same mapping as a real pad's (padKeys, PadInput).
    void padPress(PadButton button, int pad = 0) { pads_.set(pad, button, true); }
    void padRelease(PadButton button, int pad = 0) { pads_.set(pad, button, false); }
    // Press, a frame, release.
    void padTap(PadButton button, int pad = 0);
    void enterBackground();
    void enterForeground();

    // --- inspection ----------------------------------------------------------------------------
    Scene* scene() const;
    Node* find(const std::string& name) const;
    Node* findByTag(int tag) const;
    // Names separated by '/', each a direct child of the previous one, from the running scene.
    Node* findPath(const std::string& path) const;
    // Centre of a node on screen.
    static Vec2 centreOf(const Node* node);
    // The running scene as a tree: type, name, tag, z, pos, bbox, visible, opacity, text,
    // image, touch, children.
    ValueMap dump() const;
    static ValueMap dumpNode(const Node* node);

private:
    PadInput pads_;
    Application* app_ = nullptr;
    Renderer* renderer_ = nullptr;
};

}  // namespace mk
