// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Button.h"

using namespace mk;

namespace {

// The smallest screen worth driving: a button that fades a colour layer in, and out again on
// the next press, ignoring presses while a fade runs.
class FadeDemo : public Scene {
public:
    static FadeDemo* create() { return createNode<FadeDemo>(); }
    std::string typeName() const override { return "FadeDemo"; }
    bool init() override {
        Scene::init();
        // The curtain starts at alpha 0, which the press handler below reads as "faded out", so
        // the first press fades it in.
        curtain = LayerColor::create({0, 0, 128, 0}, 768, 1024);
        curtain->setName("curtain");
        addChild(curtain, 1);
        toggle = Button::create();
        toggle->setName("toggle");
        toggle->setContentSize({200, 80});
        toggle->setPosition(288, 200);
        toggle->setTitleText("FADE");
        // The listener hears every phase of a touch and acts on Ended alone, so one tap starts one
        // fade.
        toggle->addTouchEventListener([this](Ref*, Button::TouchEventType t) {
            if (t != Button::TouchEventType::Ended)
                return;
            // Touch goes off before the fade starts and comes back on in the CallFunc that ends
            // the sequence. This is what makes a press during a fade do nothing; without it two
            // FadeTo actions could run on the curtain together.
            toggle->setTouchEnabled(false);
            // The direction comes from the opacity itself, with no separate flag: 0 fades in to
            // 204, anything else fades out to 0. That works because a press gets here only when no
            // fade is running.
            bool in = curtain->getOpacity() == 0;
            curtain->runAction(
                Sequence::create(FadeTo::create(0.5f, in ? 204 : 0),
                                 CallFunc::create([this] { toggle->setTouchEnabled(true); })));
        });
        addChild(toggle, 2);
        return true;
    }
    LayerColor* curtain = nullptr;
    Button* toggle = nullptr;
};

}  // namespace

TEST(DemoScene, ButtonFadesALayerInAndOut) {
    Harness h;
    Director::getInstance()->runWithScene(FadeDemo::create());
    auto* curtain = static_cast<LayerColor*>(h.find("curtain"));
    ASSERT_TRUE(h.tapNode("toggle"));
    // Half of the 0.5 s fade puts the opacity near 204 / 2 = 102; the bounds of 60 and 150 leave
    // room for how the time falls into frames.
    h.advance(0.25);
    EXPECT_GT(curtain->getOpacity(), 60);
    EXPECT_LT(curtain->getOpacity(), 150);
    h.tapNode("toggle");  // ignored while the fade runs
    // 0.25 + 0.3 = 0.55 s is past the end of the first fade. Had the second tap counted, the
    // opacity would not have been 0 at that moment, so it would have started a fade out and 204
    // would not be reached.
    h.advance(0.3);
    EXPECT_EQ(curtain->getOpacity(), 204);
    h.tapNode("toggle");
    h.advance(0.6);
    EXPECT_EQ(curtain->getOpacity(), 0);
}

TEST(DemoScene, DumpDescribesTheTree) {
    Harness h;
    Director::getInstance()->runWithScene(FadeDemo::create());
    h.find("curtain")->setOpacity(51);
    ValueMap root = h.dump();
    EXPECT_EQ(stringAt(root, "type"), "FadeDemo");
    const ValueVector& kids = valueAt(root, "children").asValueVector();
    ASSERT_EQ(kids.size(), 2u);
    // The children come in z order, the curtain at 1 before the button at 2.
    const ValueMap& curtain = kids[0].asValueMap();
    const ValueMap& toggle = kids[1].asValueMap();
    EXPECT_EQ(stringAt(curtain, "name"), "curtain");
    EXPECT_EQ(intAt(curtain, "opacity"), 51);
    EXPECT_EQ(intAt(curtain, "z"), 1);
    EXPECT_EQ(stringAt(toggle, "type"), "Button");
    EXPECT_EQ(stringAt(toggle, "text"), "FADE");
    EXPECT_TRUE(boolAt(toggle, "touch"));
    // No tag was set on the button, and -1 is what the dump gives for that.
    EXPECT_EQ(intAt(toggle, "tag"), -1);
    const ValueVector& bbox = valueAt(toggle, "bbox").asValueVector();
    ASSERT_EQ(bbox.size(), 4u);
    // The box is x, y, width, height, and the button's position is its centre: 288 - 200 / 2 = 188
    // and 200 - 80 / 2 = 160.
    EXPECT_FLOAT_EQ(bbox[0].asFloat(), 188);
    EXPECT_FLOAT_EQ(bbox[1].asFloat(), 160);
    EXPECT_FLOAT_EQ(bbox[2].asFloat(), 200);
    const ValueVector& pos = valueAt(toggle, "pos").asValueVector();
    EXPECT_FLOAT_EQ(pos[0].asFloat(), 288);
    EXPECT_EQ(h.findPath("toggle"), h.find("toggle"));
    // The button is the curtain's sibling, not its child, so this path leads nowhere though both
    // names exist.
    EXPECT_EQ(h.findPath("curtain/toggle"), nullptr);
    EXPECT_FALSE(h.tapNode("absent"));
}
