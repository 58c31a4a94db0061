// SPDX-License-Identifier: MIT
// The banners of the login bonus, the unlock news and the missions, drawn by the software
// renderer over the title (its logo behind their headlines) on phones: once settled, every
// text of a banner stands out from what is behind it by 4.5:1 at least, also the 18-point
// headline, which is 8 pixels high at 270x480. Set MK_SHOTS_DIR to keep the frames.
#include <functional>
#include <string>

#include "engine/scene/Label.h"
#include "game/savedata/SaveKeys.h"
#include "game/scenes/TitleScene.h"
#include "game/views/LoginBonusView.h"
#include "game/views/MissionView.h"
#include "game/views/UnlockAnnouncement.h"
#include "tests/game/views/Ink.h"
#include "tests/game/views/ViewFixture.h"
#include "tests/support/FrameSizes.h"

namespace {

class BannerDrawTest : public ViewTest {};

TEST_F(BannerDrawTest, EveryTextOfABannerStandsOutOnPhones) {
    store->setInt64(savekey::kSettingsRecord, savekey::kLastLogin, 1700000000);
    struct Banner {
        const char* name;
        std::function<mk::Node*(mk::Node* title)> open;
        double settle;
    };
    const Banner banners[] = {
        {"login",
         [](mk::Node* title) {
             mk::Node* v = LoginBonusView::create();
             title->addChild(v, 100);
             return v;
         },
         2.8},
        {"news",
         [this](mk::Node* title) {
             store->releaseList.push_back(savekey::kItemMode8192);
             auto* v = UnlockAnnouncement::create();
             title->addChild(v, 100);
             v->createView(UnlockAnnouncement::Entrance::Immediate);
             return static_cast<mk::Node*>(v);
         },
         1.2},
        {"mission",
         [](mk::Node* title) {
             auto* v = MissionView::create();
             title->addChild(v, 100);
             v->createView(MissionView::Entrance::Plain);
             return static_cast<mk::Node*>(v);
         },
         1.5},
    };
    mk::Director* d = mk::Director::getInstance();
    atEachFrameSize(
        *harness, {{390, 844}, {360, 800}, {270, 480}}, [&](mk::Renderer& renderer, int w, int h) {
            for (const Banner& b : banners) {
                SCOPED_TRACE(testing::Message() << b.name << " at " << w << "x" << h);
                d->runWithScene(TitleScene::createScene());
                harness->advance(2.5);
                mk::Node* view = b.open(contentOf<TitleScene>());
                harness->advance(b.settle);
                ink::keep(ink::frame(*harness, renderer), ink::shotName("banner", b.name, w, h));
                const std::vector<mk::Label*> texts = labelsBelow(view);
                ASSERT_GE(texts.size(), 3u);
                for (mk::Label* text : texts) {
                    const double c = ink::textContrast(*harness, renderer, text);
                    EXPECT_GE(c, 4.5) << text->getString();
                }
            }
        });
}

}  // namespace
