// SPDX-License-Identifier: MIT
// The list drawn by the software renderer with the real pictures and fonts: every text must
// sit inside what carries it. Set MK_SHOTS_DIR to keep the frames as PNG files to look at.
#include <cstdlib>

#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/render/Renderer.h"
#include "game/savedata/ModeCatalog.h"
#include "game/views/ListView.h"
#include "tests/game/views/Ink.h"
#include "tests/game/views/ModesFixture.h"

namespace {

bool inside(const mk::Rect& inner, const mk::Rect& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() &&
           inner.minY() >= outer.minY() && inner.maxY() <= outer.maxY();
}

class LayoutDrawTest : public ModesTest {
protected:
    void SetUp() override {
        ModesTest::SetUp();
        renderer = mk::sdl::SdlRenderer::createSoftware(576, 1024);
        harness->setRenderer(renderer.get());
    }
    void TearDown() override {
        harness->setRenderer(nullptr);
        ModesTest::TearDown();
    }

    ListView* open(ListView::Content content) {
        ListView* list = ListView::create();
        owner->addChild(list, 10);
        list->createView(content);
        harness->advance(0.6);
        return list;
    }

    // Keeps the frame when asked to, and checks that the backdrop was drawn at all.
    void shoot(const std::string& name) {
        mk::Image frame = renderer->readPixels();
        ASSERT_EQ(frame.width, 576);
        const auto* p = frame.pixel(288, 1024 - 600);
        EXPECT_GT(p[0] + p[1] + p[2], 30) << "nothing drawn in the middle of the backdrop";
        if (const char* dir = std::getenv("MK_SHOTS_DIR")) {
            std::string png;
            ASSERT_TRUE(mk::mediaServices().encodePng(frame, png));
            ASSERT_TRUE(mk::FileUtils::writeFileAtomically(std::string(dir) + "/" + name, png));
        }
    }

    std::unique_ptr<mk::sdl::SdlRenderer> renderer;
};

// A locked mode keeps its dimmed plate, but its name reads (4.5:1 against the plate) and a lock
// mark inside the plate's right end tells it is locked.
TEST_F(LayoutDrawTest, LockedModesReadWithALockMark) {
    store->setInt(catalog::recordIndex(1), savekey::kUnlocked, 1);
    for (const char* language : {"ja", "en"}) {
        SCOPED_TRACE(language);
        text::setCurrent(language);
        owner->removeAllChildren();
        open(ListView::Content::ModeSelect);
        int locked = 0;
        for (mk::Node* child : harness->find("Dodai")->getChildren()) {
            for (mk::Node* node : child->getChildren()) {
                auto* button = dynamic_cast<mk::Button*>(node);
                if (!button || button->isTouchEnabled())
                    continue;
                ++locked;
                SCOPED_TRACE(button->getTitleText());
                EXPECT_EQ(button->getOpacity(), 51) << "the plate stays dimmed";
                const mk::Rect plate = button->getWorldBoundingBox();
                mk::Label* name = nullptr;
                mk::Node* lock = nullptr;
                for (mk::Node* n : child->getChildren()) {
                    if (!plate.containsPoint(n->getWorldBoundingBox().origin +
                                             mk::Vec2(n->getWorldBoundingBox().size.width / 2,
                                                      n->getWorldBoundingBox().size.height / 2)))
                        continue;
                    if (n->getName() == "LockedName")
                        name = dynamic_cast<mk::Label*>(n);
                    if (n->getName() == "LockMark")
                        lock = n;
                }
                ASSERT_NE(name, nullptr);
                ASSERT_NE(lock, nullptr);
                EXPECT_EQ(name->getString(), button->getTitleText());
                EXPECT_GE(ink::textContrast(*harness, *renderer, name), 4.5);
                const mk::Rect mark = lock->getWorldBoundingBox();
                EXPECT_GE(mark.minX(), plate.minX());
                EXPECT_LE(mark.maxX(), plate.maxX());
                // The whole name on its plate, clear of its left end and of the mark, and no
                // smaller than 11 pixels on a 360-wide phone (a 576-point column).
                const mk::Rect box = name->getWorldBoundingBox();
                EXPECT_GE(box.minX(), plate.minX() + 4) << "name clear of the plate's end";
                EXPECT_LE(box.maxX(), mark.minX() - 2) << "name and mark apart";
                EXPECT_GE(name->getFontSize() * 360 / 576, 11.0f);
            }
        }
        EXPECT_EQ(locked, catalog::kModeCount - 2);  // all but Free and 1/4
        shoot(std::string("modes-locked-") + language + ".png");
    }
}

TEST_F(LayoutDrawTest, ModeTitlesFitTheirButtonsAndTheTextStaysOnTheBackdrop) {
    for (int m = 0; m < catalog::kModeCount; m += 2) store->setInt(m, savekey::kUnlocked, 1);
    store->setInt(catalog::recordIndex(2), savekey::kFreezeCount, 1);
    open(ListView::Content::ModeSelect);
    shoot("modes-select.png");
    const mk::Rect backdrop = harness->find("Dodai")->getWorldBoundingBox();
    for (int m = 0; m < catalog::kModeCount; ++m) {
        auto* button = dynamic_cast<mk::Button*>(harness->findByTag(10 + m));
        ASSERT_NE(button, nullptr);
        // The title is drawn by the button itself, centred on it, so its size is what counts.
        const mk::Size title = button->getTitleLabel()->getContentSize();
        EXPECT_LE(title.width, button->getContentSize().width - 8) << button->getTitleText();
        EXPECT_LE(title.height, button->getContentSize().height) << button->getTitleText();
    }
    for (mk::Label* label : labelsBelow(harness->find("Dodai")))
        EXPECT_TRUE(inside(label->getWorldBoundingBox(), backdrop)) << label->getString();
}

TEST_F(LayoutDrawTest, StatisticsTextStaysInsideItsFramesInEachLayout) {
    struct Case {
        int mode;
        const char* shot;
    };
    // Large numbers, so that the widest texts the panels can show are the ones measured.
    for (int m = 0; m < catalog::kModeCount; ++m) {
        store->setInt(m, savekey::kTotalGames, 123456789);
        store->setInt(m, savekey::kFreezeCount, 4321);
        store->setInt(m, savekey::kShortest, 1);
        store->setInt(m, savekey::kLongest, 9876543);
    }
    store->setInt(savekey::kSettingsRecord, savekey::kPlaysStarted, 54321);
    for (const Case& c : {Case{0, "modes-data-free.png"}, Case{9, "modes-data-512.png"},
                          Case{18, "modes-data-stepup.png"}}) {
        SCOPED_TRACE(c.shot);
        store->setInt(savekey::kSettingsRecord, savekey::kGameMode, c.mode);
        ListView* list = open(ListView::Content::Statistics);
        shoot(c.shot);
        mk::Node* backdrop = harness->find("Dodai");
        const mk::Rect area = backdrop->getWorldBoundingBox();
        for (mk::Label* label : labelsBelow(backdrop)) {
            EXPECT_TRUE(inside(label->getWorldBoundingBox(), area)) << label->getString();
            // A caption in a frame stays within the frame's width.
            if (mk::Node* frame = label->getParent(); frame->typeName() == "Sprite") {
                const mk::Rect f = frame->getWorldBoundingBox(), l = label->getWorldBoundingBox();
                EXPECT_TRUE(l.minX() >= f.minX() && l.maxX() <= f.maxX()) << label->getString();
            }
        }
        list->removeFromParent();
        harness->step();
    }
}

}  // namespace
