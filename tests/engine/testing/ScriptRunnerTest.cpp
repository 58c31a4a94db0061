// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "engine/testing/ScriptRunner.h"

using namespace mk;

namespace {

// Every touch event with the frame it arrived before.
struct Recorder {
    // In order of arrival, as "frame phase finger x,y": "3 moved 3 4,5" is finger 3 moving to 4,5
    // after three frames.
    std::vector<std::string> events;
    // The frame number is read from the director as the event arrives. Coordinates are cut to
    // whole points, which keeps the expected strings short and free of rounding digits.
    void add(const char* phase, Touch* t) {
        auto frame = Director::getInstance()->getTotalFrames();
        events.push_back(std::to_string(frame) + " " + phase + " " + std::to_string(t->getId()) +
                         " " + std::to_string(static_cast<int>(t->getLocation().x)) + "," +
                         std::to_string(static_cast<int>(t->getLocation().y)));
    }
};

// Copied out of a play, since the harness, recorder and runner are gone once play returns.
struct Played {
    std::vector<std::string> events;
    std::uint64_t frames = 0;
    bool quit = false;
    std::string error;
};

// Each call builds its own harness, so scripts do not see each other's frames or touches and the
// expected frame numbers start at 0.
Played play(const std::string& text) {
    Harness harness;
    Recorder recorder;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* t, Event*) {
        recorder.add("began", t);
        return true;
    };
    listener->onTouchMoved = [&](Touch* t, Event*) { recorder.add("moved", t); };
    listener->onTouchEnded = [&](Touch* t, Event*) { recorder.add("ended", t); };
    listener->onTouchCancelled = [&](Touch* t, Event*) { recorder.add("cancelled", t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    Director::getInstance()->runWithScene(Scene::create());

    std::string error;
    auto script = parseScript(text, "t.txt", error);
    // EXPECT rather than ASSERT, because gtest's fatal checks return without a value and cannot
    // stand in a function that returns one. The early return below keeps the empty script from
    // being dereferenced.
    EXPECT_TRUE(script) << error;
    Played run;
    if (!script)
        return run;
    // The runner takes the script over and is asked before each step; its first false ends the
    // play without another frame. That is why "down 1 2" and "cancel" deliver two events and still
    // leave the frame count at 0.
    ScriptRunner runner(std::move(*script), harness, {}, Harness::kFrameSeconds);
    while (runner.beforeFrame()) harness.step();
    run.events = recorder.events;
    run.frames = harness.frames();
    run.quit = runner.quitRequested();
    run.error = runner.error();
    return run;
}

}  // namespace

// Game time is counted in whole frames of 1/45 s, and input lands between frames exactly as the
// harness's own tap and swipe deliver it.
TEST(ScriptRunner, SpendsWholeFramesAndDeliversInputBetweenThem) {
    // Seconds are rounded up to whole frames: 0.01 s is 0.45 of a frame and takes 1, 0.05 s is
    // 2.25 and takes 3. The swipe's 0.0666 s is 2.997 frames, so 3, and its 90 points arrive as
    // three moves of 30. A tap spends one frame between its began and its ended.
    struct Case {
        const char* script;
        std::uint64_t frames;
        std::vector<std::string> events;
    } cases[] = {
        {"wait 1", 45, {}},
        {"wait 0.01", 1, {}},
        {"wait 0", 0, {}},
        {"tap 10 20", 1, {"0 began 0 10,20", "1 ended 0 10,20"}},
        {"down 1 2 3\nwait 0.05\nmove 4 5 3\nup 4 5 3",
         3,
         {"0 began 3 1,2", "3 moved 3 4,5", "3 ended 3 4,5"}},
        {"down 1 2\ncancel", 0, {"0 began 0 1,2", "0 cancelled 0 1,2"}},
        {"swipe 0 0 90 0 0.0666",
         3,
         {"0 began 0 0,0", "1 moved 0 30,0", "2 moved 0 60,0", "3 moved 0 90,0", "3 ended 0 90,0"}},
        {"tap 1 1\nquit\nwait 5", 1, {"0 began 0 1,1", "1 ended 0 1,1"}},
    };
    for (const auto& c : cases) {
        Played run = play(c.script);
        EXPECT_EQ(run.frames, c.frames) << c.script;
        EXPECT_EQ(run.events, c.events) << c.script;
        EXPECT_TRUE(run.error.empty()) << run.error;
    }
    EXPECT_TRUE(play("quit").quit);
    EXPECT_FALSE(play("wait 0.1").quit);  // the end of the script is not a quit request
}

TEST(ScriptRunner, MissingNodeStopsWithTheLine) {
    Played run = play("wait 0.1\ntapnode lever\ntap 1 1\n");
    EXPECT_EQ(run.error, "t.txt:2: no node named 'lever'");
    EXPECT_TRUE(run.events.empty());
    EXPECT_EQ(play("tapnode #7").error, "t.txt:1: no node with the tag 7");
}
