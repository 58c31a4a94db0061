// SPDX-License-Identifier: MIT
#include "engine/testing/Harness.h"

#include <cmath>

#include "engine/base/AppSetup.h"
#include "engine/base/Ref.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/PlatformInput.h"
#include "engine/core/Seams.h"
#include "engine/scene/Scene.h"

namespace mk {

// Runs the engine's shared director frame by frame under test control. The constructor resets the
// director before giving it sizes, a frame interval and seeded seams; the destructor resets it
// again and returns to the system seams, so two harnesses alive at once would disturb each other.
// Time moves through step, which advance, tap, padTap and swipe call, while touches and keys go
// straight to the input functions between those steps. Lookups and dumps walk the tree from the
// running scene.
Harness::Harness(HarnessOptions options) {
    Director* d = Director::getInstance();
    d->reset();
    const AppSetup& setup = appSetup();
    d->setDesignResolution(setup.designSize.width, setup.designSize.height);
    d->setSafeWidth(setup.safeWidth);
    d->setFrameSize(
        options.widthPixels > 0 ? static_cast<float>(options.widthPixels) : setup.frameSize.width,
        options.heightPixels > 0 ? static_cast<float>(options.heightPixels)
                                 : setup.frameSize.height);
    d->setAnimationInterval(kFrameSeconds);
    d->setRenderer(nullptr);
    // No keyboard focus until the app (or a test) installs one, whatever an earlier run left.
    d->setInputFocus(nullptr);
    useSeededSeams(options.seed, options.startUnixSeconds, options.utcCalendar);
}

Harness::~Harness() {
    Director* d = Director::getInstance();
    d->setRenderer(nullptr);
    d->reset();
    useSystemSeams();
}

bool Harness::launch(Application& app) {
    app_ = &app;
    return app.applicationDidFinishLaunching();
}

void Harness::setRenderer(Renderer* renderer) {
    renderer_ = renderer;
    Director::getInstance()->setRenderer(renderer);
}

void Harness::step() {
    Director* d = Director::getInstance();
    // The clock moves before the frame runs, so code that reads it during the frame already sees
    // this frame's time.
    advanceSeededClock(kFrameSeconds);
    d->mainLoop(static_cast<float>(kFrameSeconds));
    if (onFrame)
        onFrame(d->getTotalFrames());
}

void Harness::advance(double seconds) {
    if (seconds <= 0)
        return;
    // Rounds up to whole frames, with a small margin so that rounding error adds no extra one: 0.1
    // s is 4.5 frames and runs 5, while 3/45 s runs 3 even if the division comes out slightly
    // above 3.
    auto frames = static_cast<long>(std::ceil(seconds / kFrameSeconds - 1e-6));
    for (long i = 0; i < std::max(1L, frames); ++i) step();
}

double Harness::time() const {
    return Director::getInstance()->getTotalTime();
}
std::uint64_t Harness::frames() const {
    return Director::getInstance()->getTotalFrames();
}

// --- input ---------------------------------------------------------------------------------

void Harness::touchDown(Vec2 p, int finger) {
    input::touchBegan(finger, p);
}
void Harness::touchMove(Vec2 p, int finger) {
    input::touchMoved(finger, p);
}
void Harness::touchUp(Vec2 p, int finger) {
    input::touchEnded(finger, p);
}
void Harness::touchCancel(int finger) {
    input::touchCancelled(finger);
}

void Harness::tap(Vec2 p, int finger) {
    touchDown(p, finger);
    step();
    touchUp(p, finger);
}

bool Harness::tapNode(const std::string& name) {
    Node* n = find(name);
    if (!n)
        return false;
    tap(centreOf(n));
    return true;
}

bool Harness::tapNode(int tag) {
    Node* n = findByTag(tag);
    if (!n)
        return false;
    tap(centreOf(n));
    return true;
}

// The step comes before each move, so the down gets a frame of its own, and the last move lands on
// the end point with the up straight after it. For 0.1 s the moves stand at 1/5, 2/5 and so on to
// 5/5 of the way; zero seconds still makes one move.
void Harness::swipe(Vec2 from, Vec2 to, double seconds, int finger) {
    touchDown(from, finger);
    auto frames = std::max(1L, static_cast<long>(std::ceil(seconds / kFrameSeconds - 1e-6)));
    for (long i = 1; i <= frames; ++i) {
        step();
        float t = static_cast<float>(i) / static_cast<float>(frames);
        touchMove(from + (to - from) * t, finger);
    }
    touchUp(to, finger);
}

void Harness::keyPress(KeyCode key) {
    input::keyPressed(key);
}
void Harness::keyRelease(KeyCode key) {
    input::keyReleased(key);
}

void Harness::padTap(PadButton button, int pad) {
    padPress(button, pad);
    step();
    padRelease(button, pad);
}

void Harness::keyBack() {
    keyPress(KeyCode::Back);
    keyRelease(KeyCode::Back);
}

// Touches are cancelled before the app hears of the change. The app is the one set on the harness,
// else the global instance; with neither, the app call is skipped.
void Harness::enterBackground() {
    Director::getInstance()->getEventDispatcher()->cancelAllTouches();
    if (Application* app = app_ ? app_ : Application::getInstance())
        app->applicationDidEnterBackground();
    input::reportBackground();
}

void Harness::enterForeground() {
    if (Application* app = app_ ? app_ : Application::getInstance())
        app->applicationWillEnterForeground();
    input::reportForeground();
}

// --- inspection ----------------------------------------------------------------------------

Scene* Harness::scene() const {
    return Director::getInstance()->getRunningScene();
}

namespace {

// Checks a node before its children, so a parent wins over a descendant that also matches. A null
// start gives null, which is how lookups without a running scene find nothing and tapNode returns
// false.
template <class Pred>
Node* findFirst(Node* node, const Pred& pred) {
    if (!node)
        return nullptr;
    if (pred(node))
        return node;
    for (Node* c : node->getChildren())
        if (Node* hit = findFirst(c, pred))
            return hit;
    return nullptr;
}

ValueVector floats(std::initializer_list<float> values) {
    ValueVector v;
    for (float f : values) v.emplace_back(static_cast<double>(f));
    return v;
}

}  // namespace

Node* Harness::find(const std::string& name) const {
    return findFirst(scene(), [&](Node* n) { return n->getName() == name; });
}

Node* Harness::findByTag(int tag) const {
    return findFirst(scene(), [&](Node* n) { return n->getTag() == tag; });
}

// Empty parts are skipped, so "/menu//play" reads like "menu/play" and an empty path gives the
// scene itself. A missing child makes n null and ends the walk.
Node* Harness::findPath(const std::string& path) const {
    Node* n = scene();
    std::size_t start = 0;
    while (n && start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty())
            n = n->getChildByName(part);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return n;
}

Vec2 Harness::centreOf(const Node* node) {
    Rect r = node->getWorldBoundingBox();
    return {r.midX(), r.midY()};
}

ValueMap Harness::dumpNode(const Node* node) {
    ValueMap out;
    if (!node)
        return out;
    out["type"] = node->typeName();
    out["name"] = node->getName();
    out["tag"] = node->getTag();
    out["z"] = node->getLocalZOrder();
    out["pos"] = floats({node->getPositionX(), node->getPositionY()});
    Rect b = node->getWorldBoundingBox();
    out["bbox"] = floats({b.origin.x, b.origin.y, b.size.width, b.size.height});
    out["visible"] = node->isVisible();
    out["opacity"] = static_cast<int>(node->getDisplayedOpacity());
    // Runs after the shared keys are set, so a node can add to or replace them, while "children"
    // is written last by this function.
    node->describe(out);
    ValueVector kids;
    for (Node* c : node->getChildren()) kids.emplace_back(dumpNode(c));
    out["children"] = std::move(kids);
    return out;
}

ValueMap Harness::dump() const {
    return dumpNode(scene());
}

}  // namespace mk
