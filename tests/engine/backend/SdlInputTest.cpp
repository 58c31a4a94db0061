// SPDX-License-Identifier: MIT
// Game pads through SDL's own virtual device: plugged in and out while the game runs, their
// buttons and right trigger reach the game as the keys the keyboard has for them, and the
// game's vibration rumbles the pads that are plugged in.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "engine/backend/sdl/GamePads.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/testing/Harness.h"
#include "tests/support/UnderNode.h"

using namespace mk;

namespace {

class PadTest : public ::testing::Test {
protected:
    void SetUp() override {
        MK_SKIP_UNDER_NODE("game controllers are the browser's");
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](KeyCode k, Event*) { seen.push_back("press " + name(k)); };
        keys->onKeyReleased = [this](KeyCode k, Event*) { seen.push_back("release " + name(k)); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
    }
    void TearDown() override {
        input.reset();
        if (joystick)
            SDL_JoystickClose(joystick);
        SDL_Quit();
    }

    static std::string name(KeyCode k) {
        return k == KeyCode::Space ? "space" : k == KeyCode::Back ? "back" : "other";
    }

    // A pad as SDL's virtual driver makes one, its trigger at rest.
    void plugIn() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.userdata = this;
        desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
            static_cast<PadTest*>(self)->rumbles.push_back({low, high});
            return 0;
        };
        device = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(device);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
        trigger(-32768);
        poll();
    }
    void unplug() {
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        SDL_JoystickDetachVirtual(device);
        poll();
    }
    void button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0);
        poll();
    }
    // The raw axis runs from -32768 (at rest) to 32767 (pulled all the way).
    void trigger(Sint16 raw) {
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, raw);
        poll();
    }
    void poll() { input->pollEvents(); }

    Harness harness;
    std::vector<std::string> seen;
    std::vector<std::pair<Uint16, Uint16>> rumbles;
    std::optional<sdl::SdlInput> input{std::in_place, nullptr, sdl::SdlInput::WindowHandlers{}};
    int device = -1;
    SDL_Joystick* joystick = nullptr;
};

TEST_F(PadTest, MainButtonAndRightTriggerHoldTheLeverTogether) {
    plugIn();
    button(SDL_CONTROLLER_BUTTON_A, true);
    trigger(32767);                          // a second hold of the same lever
    button(SDL_CONTROLLER_BUTTON_A, false);  // the trigger still holds it
    EXPECT_EQ(seen, std::vector<std::string>{"press space"});
    trigger(-8768);  // a quarter and more of its travel: still held
    EXPECT_EQ(seen.size(), 1u);
    trigger(-32768);
    trigger(8192);  // well past half way: held again
    EXPECT_EQ(seen, (std::vector<std::string>{"press space", "release space", "press space"}));
}

TEST_F(PadTest, BAndBackAreTheBackKey) {
    plugIn();
    for (auto b : {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_BACK}) {
        button(b, true);
        button(b, false);
    }
    button(SDL_CONTROLLER_BUTTON_X, true);  // no meaning in the game
    EXPECT_EQ(seen, (std::vector<std::string>{"press back", "release back", "press back",
                                              "release back"}));
}

TEST_F(PadTest, UnpluggingLetsGoAndAPadPluggedInLaterIsHeard) {
    plugIn();
    button(SDL_CONTROLLER_BUTTON_A, true);
    unplug();
    EXPECT_EQ(seen, (std::vector<std::string>{"press space", "release space"}));
    plugIn();
    button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(seen.back(), "press space");
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(PadTest, VibrationRumblesThePadsPluggedIn) {
    EXPECT_EQ(sdl::rumbleControllers(400), 0);
    plugIn();
    EXPECT_EQ(sdl::rumbleControllers(400), 1);
    EXPECT_EQ(rumbles, (std::vector<std::pair<Uint16, Uint16>>{{0xFFFF, 0xFFFF}}));
    unplug();
    EXPECT_EQ(sdl::rumbleControllers(400), 0);
}

}  // namespace
