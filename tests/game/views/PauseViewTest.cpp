// SPDX-License-Identifier: MIT
#include "game/views/PauseView.h"

#include "ViewFixture.h"
#include "engine/scene/Scene.h"

using mk::Vec2;

namespace {

// Opens a pause view over the owner layer and drives it with simulated touches. What a button did
// is read from the current scene, the event log, the save file's bytes and the number of cancel
// reports. The kind passed to open() decides what the title button does: LeavePlay changes the
// scene, QuitApp saves and ends the app.
class PauseViewTest : public ViewTest {
protected:
    PauseView* open(PauseView::Kind kind) {
        view = PauseView::create();
        owner->addChild(view, 9999);
        view->createView(kind);
        view->setOnCancel([this] { ++reports; });
        harness->advance(0.7);  // the entrance
        return view;
    }
    Vec2 centre(const std::string& name) { return mk::Harness::centreOf(harness->find(name)); }
    std::string imageOf(const std::string& name) {
        return mk::stringAt(mk::Harness::dumpNode(harness->find(name)), "image");
    }

    // Set anew by each open(). A cancel takes the view out of the scene, so the tests look its
    // nodes up by name instead of going through this pointer.
    PauseView* view = nullptr;
    int reports = 0;  // times the view reported
};

TEST_F(PauseViewTest, BackToTitleLeavesWithoutWritingTheSaveFile) {
    // Saving first gives the comparison a file to read. The 42 set afterwards exists only in
    // memory, so a write on the way out would change the bytes.
    store->save();
    const std::string before = saveFileBytes();
    // An unsaved change in memory
    store->setInt(savekey::kSettingsRecord, savekey::kPlaysStarted, 42);
    mk::Scene* playScene = harness->scene();
    open(PauseView::Kind::LeavePlay);
    EXPECT_EQ(imageOf("Btn_Pause_Title"), "Pause_ToTitle_Btn.png");
    harness->tapNode("Btn_Pause_Title");
    harness->advance(1.3);
    EXPECT_NE(harness->scene(), playScene);
    EXPECT_EQ(saveFileBytes(), before);
    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kPlaysStarted), 42);
    EXPECT_EQ(reports, 0);
}

TEST_F(PauseViewTest, ExitWritesAtOnceAndEndsTheAppAfterTheFade) {
    open(PauseView::Kind::QuitApp);
    EXPECT_EQ(imageOf("Btn_Pause_Title"), "Pause_Exit_Btn.png");
    const int savesBefore = countEvents("save.write");
    harness->tapNode("Btn_Pause_Title");
    // Checked before the fade is given time to run: the write has to come from the tap, not from
    // the end of the fade.
    EXPECT_EQ(countEvents("save.write"), savesBefore + 1);
    harness->advance(1.1);
    // The two checks bracket the end of the app: not yet at 1.1 s, exactly once by 1.3 s.
    EXPECT_EQ(countEvents("app.end"), 0);
    harness->advance(0.2);
    EXPECT_EQ(countEvents("app.end"), 1);
}

TEST_F(PauseViewTest, CancelReportsTwoAndTheViewGoesAfterItsFade) {
    open(PauseView::Kind::LeavePlay);
    harness->tapNode("Btn_Pause_Cancel");
    EXPECT_EQ(reports, 1);
    EXPECT_NE(harness->find("Btn_Pause_Cancel"), nullptr);
    harness->advance(0.25);
    EXPECT_EQ(harness->find("Btn_Pause_Cancel"), nullptr);
}

// Both fingers go down before either button is switched off, so both releases reach the
// view; the second must do nothing, whichever came first.
TEST_F(PauseViewTest, WithAFingerOnEachButtonOnlyTheFirstReleaseActs) {
    struct Case {
        PauseView::Kind kind;
        bool cancelFirst;
    };
    using K = PauseView::Kind;
    for (const Case c : {Case{K::LeavePlay, true}, Case{K::LeavePlay, false},
                         Case{K::QuitApp, true}, Case{K::QuitApp, false}}) {
        SCOPED_TRACE(testing::Message() << (c.kind == K::LeavePlay ? "leave play" : "quit")
                                        << ", cancel first " << c.cancelFirst);
        // The old harness is destroyed before its successor is built; assigning the new one
        // directly would have both alive for a moment.
        harness.reset();
        harness = std::make_unique<mk::Harness>();
        runOwnerScene();
        reports = 0;
        open(c.kind);
        mk::Scene* playScene = harness->scene();
        const int savesBefore = countEvents("save.write"), endsBefore = countEvents("app.end");
        // Both points are taken up front, because the first release may already set the view
        // fading or leaving.
        Vec2 leave = centre("Btn_Pause_Title"), cancel = centre("Btn_Pause_Cancel");
        harness->touchDown(leave, 0);
        harness->touchDown(cancel, 1);
        harness->step();
        // Finger 0 is always on leave and finger 1 on cancel, so the point and the finger id must
        // swap together.
        harness->touchUp(c.cancelFirst ? cancel : leave, c.cancelFirst ? 1 : 0);
        harness->touchUp(c.cancelFirst ? leave : cancel, c.cancelFirst ? 0 : 1);
        // Longer than the cancel fade and the exit, so a late effect of the second release would
        // show.
        harness->advance(1.5);
        if (c.cancelFirst) {
            EXPECT_EQ(reports, 1);
            EXPECT_EQ(harness->scene(), playScene);
            EXPECT_EQ(countEvents("save.write"), savesBefore);
            EXPECT_EQ(countEvents("app.end"), endsBefore);
        } else {
            EXPECT_EQ(reports, 0);
            if (c.kind == K::LeavePlay)
                EXPECT_NE(harness->scene(), playScene);
            else
                EXPECT_EQ(countEvents("app.end"), endsBefore + 1);
        }
    }
}

TEST_F(PauseViewTest, EveryTouchDuringTheFadeIsSwallowed) {
    open(PauseView::Kind::LeavePlay);
    harness->tapNode("Btn_Pause_Title");
    // Early in the fade: the cancel button must still exist for centre() to find it.
    harness->advance(0.3);
    harness->tap(Vec2(288, 100));
    harness->tap(centre("Btn_Pause_Cancel"));
    EXPECT_EQ(touchesBelow, 0);
    EXPECT_EQ(reports, 0);
}

}  // namespace
