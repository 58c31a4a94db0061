// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/Layer.h"
#include "game/platform/SwipeDirection.h"

namespace mk {
class Scene;
class Sprite;
}  // namespace mk

// The expected swipe code is a build setting: ten of the characters 上 下 左 右.
#ifndef MK_SECRET_CODE
#define MK_SECRET_CODE "左左上下左上上左下上"
#endif

// The title's invisible swipe pad. Ten swipes in the right order grant extra auto-turbo
// pulls, once per save file; every block of ten is checked on its own.
class SecretCodePad : public mk::Layer {
public:
    static constexpr int kCodeLength = 10;
    static constexpr int kBonusPulls = 5000;
    static constexpr std::string_view kExpectedCode = MK_SECRET_CODE;

    static SecretCodePad* create();
    // A scene with one pad, for running it on its own.
    static mk::Scene* createScene();
    bool init() override;
    std::string typeName() const override { return "SecretCodePad"; }

    void createArea();
    // Records one recognised swipe; the tenth runs the check.
    void onSwipe(SwipeDirection direction);
    void checkCode();

    // Called once the code has granted its bonus, so that the screen can show what was granted.
    std::function<void()> onGranted;

    int getSwipeCount() const { return swipeCount_; }
    const std::string& getEnteredCode() const { return enteredCode_; }
    mk::Sprite* getPad() const { return pad_; }

    // The character a direction is recorded as; empty for anything else.
    static std::string_view directionCharacter(SwipeDirection direction);

private:
    mk::Size screenSize_;
    int swipeCount_ = 0;
    std::string enteredCode_;
    mk::Sprite* pad_ = nullptr;
};

namespace secret_code_detail {
// True when `code` is made of exactly kCodeLength direction characters.
constexpr bool isDirectionCode(std::string_view code) {
    constexpr std::string_view chars[] = {"上", "下", "左", "右"};
    int count = 0;
    while (!code.empty()) {
        bool found = false;
        for (std::string_view c : chars)
            if (code.substr(0, c.size()) == c) {
                code.remove_prefix(c.size());
                found = true;
                break;
            }
        if (!found)
            return false;
        ++count;
    }
    return count == SecretCodePad::kCodeLength;
}
}  // namespace secret_code_detail

static_assert(secret_code_detail::isDirectionCode(SecretCodePad::kExpectedCode),
              "MK_SECRET_CODE must be ten of the characters 上 下 左 右");
