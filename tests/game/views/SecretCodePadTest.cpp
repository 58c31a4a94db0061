// SPDX-License-Identifier: MIT
#include "game/views/SecretCodePad.h"

#include <climits>

#include "engine/scene/Sprite.h"
#include "engine/testing/Script.h"
#include "engine/testing/ScriptRunner.h"
#include "game/savedata/SaveKeys.h"
#include "tests/game/scenes/HelpFixture.h"

using mk::Vec2;

namespace {

// Sends simulated swipes to a secret code pad and checks what it records, what it pays out and
// which sound it plays. SetUp puts a pad on the owner layer for every test, and swipes() turns a
// string of the letters U, D, L and R into gestures on it. The outcome is read back from the pad's
// own count and code, from the stock and the bonus flag in the settings record, and from the
// logged events. The last test enters the same code through the script runner instead of these
// helpers.
constexpr float kPadY = 734;  // the pad's centre on a 576 point wide screen is (288, 734)

class SecretCodePadTest : public HelpTest {
protected:
    void SetUp() override {
        HelpTest::SetUp();
        pad = SecretCodePad::create();
        owner->addChild(pad, 2);
        harness->step();
    }

    // One recognised swipe of 100 points across the middle of the pad.
    void swipe(char direction) {
        const Vec2 from(288, kPadY);
        Vec2 by;
        // Y grows upward: U ends at (288, 834) and D at (288, 634).
        switch (direction) {
            case 'U':
                by = Vec2(0, 100);
                break;
            case 'D':
                by = Vec2(0, -100);
                break;
            case 'L':
                by = Vec2(-100, 0);
                break;
            case 'R':
                by = Vec2(100, 0);
                break;
        }
        harness->swipe(from, from + by, 0.2);
        harness->step();
    }
    void swipes(const std::string& directions) {
        for (char d : directions) swipe(d);
    }

    int stock() const { return store->getInt(savekey::kSettingsRecord, savekey::kAutoTurboStock); }
    // True until the bonus has been paid. The right code clears the flag, so a test that wants the
    // bonus again must set it back to true.
    bool bonusAvailable() const {
        return store->getBool(savekey::kSettingsRecord, savekey::kTricks[0]);
    }

    // The default code 左左上下左上上左下上 as letters.
    static constexpr const char* kCode = "LLUDLUULDU";

    SecretCodePad* pad = nullptr;
};

TEST_F(SecretCodePadTest, TheDefaultCodeIsTenDirectionCharacters) {
    EXPECT_EQ(SecretCodePad::kExpectedCode, "左左上下左上上左下上");
    // Checked at compile time. The code must have exactly ten characters, each one a direction:
    // the last string here has the right length and fails only because of its x.
    static_assert(!secret_code_detail::isDirectionCode("左左上下左上上左下"));      // nine
    static_assert(!secret_code_detail::isDirectionCode("左左上下左上上左下上上"));  // eleven
    static_assert(!secret_code_detail::isDirectionCode("左左上下左上上左下x"));
}

TEST_F(SecretCodePadTest, SwipesOnThePadAreRecordedAsDirectionCharacters) {
    swipes("UDLR");
    EXPECT_EQ(pad->getSwipeCount(), 4);
    EXPECT_EQ(pad->getEnteredCode(), "上下左右");
}

TEST_F(SecretCodePadTest, TheRightCodeAddsFiveThousandOnceToTheExistingStock) {
    store->setInt(savekey::kSettingsRecord, savekey::kAutoTurboStock, 2000);
    // Compared as a difference, so that saves made before the swipes do not count.
    const int savesBefore = countEvents("save.write");
    swipes(kCode);
    EXPECT_EQ(stock(), 7000);
    EXPECT_FALSE(bonusAvailable());
    EXPECT_EQ(countEvents("audio.play", "Attention"), 1);
    EXPECT_EQ(countEvents("audio.play", "Btn02_OFF"), 0);
    EXPECT_EQ(pad->getSwipeCount(), 0);
    EXPECT_EQ(pad->getEnteredCode(), "");
    EXPECT_EQ(countEvents("save.write"), savesBefore);  // in memory until the next save point

    swipes(kCode);  // the bonus is spent
    EXPECT_EQ(stock(), 7000);
    EXPECT_EQ(countEvents("audio.play", "Attention"), 1);
    EXPECT_EQ(countEvents("audio.play", "Btn02_OFF"), 1);
}

TEST_F(SecretCodePadTest, OnlyWholeBlocksOfTenAreCompared) {
    struct Case {
        const char* what;
        std::string swipes;
        int failures;  // "Btn02_OFF" sounds
        int left;      // swipes recorded after the last check
    };
    // Swipes are compared in blocks of ten. In the second case the first block is R plus nine
    // swipes of the code and fails; the code's last U then starts a new block, which leaves one
    // swipe recorded.
    const Case cases[] = {
        {"nine right, the tenth wrong", "LLUDLUULDR", 1, 0},
        {"one wrong swipe before the code: no sliding window", std::string("R") + kCode, 1, 1},
        {"a wrong block, then the code from an empty start", std::string("RRRRRRRRRR") + kCode, 1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        // A new pad for each case: a swipe left over from the case before would shift every block
        // that follows.
        pad->removeFromParent();
        pad = SecretCodePad::create();
        owner->addChild(pad, 2);
        store->setBool(savekey::kSettingsRecord, savekey::kTricks[0], true);
        store->setInt(savekey::kSettingsRecord, savekey::kAutoTurboStock, 0);
        swipes(c.swipes);
        EXPECT_EQ(countEvents("audio.play", "Btn02_OFF"), c.failures);
        EXPECT_EQ(pad->getSwipeCount(), c.left);
        // The code pays only when it fills the last block exactly. The second case ends with the
        // code too, but has 11 swipes, so nothing is granted.
        const bool granted = c.swipes.size() % 10 == 0 && c.swipes.ends_with(kCode);
        EXPECT_EQ(stock(), granted ? 5000 : 0);
        EXPECT_EQ(bonusAvailable(), !granted);
    }
}

TEST_F(SecretCodePadTest, TapsLongTapsAndGesturesFromOutsideThePadRecordNothing) {
    harness->tap(Vec2(288, kPadY));
    harness->touchDown(Vec2(300, kPadY));
    harness->advance(0.7);  // a long tap, then a drag that no longer counts as a swipe
    harness->touchMove(Vec2(150, kPadY));
    harness->step();
    harness->touchUp(Vec2(150, kPadY));
    // The start of a gesture decides, not its end: this one finishes at y 700, well within the
    // pad, and still records nothing.
    harness->swipe(Vec2(288, 560), Vec2(288, 700), 0.2);      // starts below the pad
    harness->swipe(Vec2(560, kPadY), Vec2(400, kPadY), 0.2);  // starts right of it
    harness->step();
    EXPECT_EQ(pad->getSwipeCount(), 0);
    EXPECT_EQ(pad->getEnteredCode(), "");
}

TEST_F(SecretCodePadTest, TheBonusSaturatesAStockNearTheTopOfInt) {
    // Only 10 of the 5000 fit below INT_MAX. The stock stops there instead of overflowing, and the
    // bonus counts as spent all the same.
    store->setInt(savekey::kSettingsRecord, savekey::kAutoTurboStock, INT_MAX - 10);
    swipes(kCode);
    EXPECT_EQ(stock(), INT_MAX);
    EXPECT_FALSE(bonusAvailable());
}

// The same lines a script run uses on the title once the pad lies on it.
TEST_F(SecretCodePadTest, AScriptOfSwipesEntersTheCode) {
    const std::string text =
        "# the secret code on the title's pad: left left up down left up up left down up\n"
        "swipe 380 734 250 734 0.2\nwait 0.1\n"
        "swipe 380 734 250 734 0.2\nwait 0.1\n"
        "swipe 288 680 288 800 0.2\nwait 0.1\n"
        "swipe 288 800 288 680 0.2\nwait 0.1\n"
        "swipe 380 734 250 734 0.2\nwait 0.1\n"
        "swipe 288 680 288 800 0.2\nwait 0.1\n"
        "swipe 288 680 288 800 0.2\nwait 0.1\n"
        "swipe 380 734 250 734 0.2\nwait 0.1\n"
        "swipe 288 800 288 680 0.2\nwait 0.1\n"
        "swipe 288 680 288 800 0.2\nwait 0.1\n";
    std::string error;
    std::optional<mk::Script> script = mk::parseScript(text, "secret-code.txt", error);
    ASSERT_TRUE(script) << error;
    // The script is moved into the runner, so the optional must not be read after this line.
    mk::ScriptRunner runner(std::move(*script), *harness, {}, mk::Harness::kFrameSeconds);
    while (runner.beforeFrame()) harness->step();
    ASSERT_FALSE(runner.failed()) << runner.error();
    EXPECT_EQ(stock(), 5000);
    EXPECT_EQ(countEvents("audio.play", "Attention"), 1);
}

}  // namespace
