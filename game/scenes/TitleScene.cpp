// SPDX-License-Identifier: MIT
#include "game/scenes/TitleScene.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <functional>
#include <tuple>

#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/actions/Paced.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Seams.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/audio/AudioManager.h"
#include "game/platform/Links.h"
#include "game/savedata/ModeCatalog.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "game/savedata/UnlockRules.h"
#include "game/scenes/HelpScene.h"
#include "game/screen/Navigation.h"
#include "game/screen/Overlay.h"
#include "game/screen/ScreenshotShare.h"
#include "game/screen/Surround.h"
#include "game/screen/ViewCommon.h"
#include "game/screen/Voice.h"
#include "game/text/Text.h"
#include "game/views/ConfigView.h"
#include "game/views/ListView.h"
#include "game/views/LoginBonusView.h"
#include "game/views/PauseView.h"
#include "game/views/ReviewPrompt.h"
#include "game/views/SecretCodePad.h"
#include "game/views/UnlockAnnouncement.h"

namespace {

using savekey::kItemsRecord;
using savekey::kSettingsRecord;

// These tags start above the dock's 1 to 6 because all of these buttons are children of menuPanel,
// and openLink finds its button there by tag alone.
constexpr int kTagMode = 7;
constexpr int kTagData = 8;
// The entrance lasts 1.5 s, a 0.5 s wait and a 1 s fade, so at this rate it comes to about 34
// steps.
constexpr float kFlashSteps = 22.5f;     // steps a second of the entrance's white fade
constexpr float kAmbientSteps = 11.25f;  // steps a second of the background's breathing
// The values follow the order of kDockPictures: init gives the button of picture i the tag i + 1,
// so index 3 becomes kDockWeb, 4. A new dock button needs an entry in both lists, a higher loop
// count in init and a case in Event_Btn_Sub.
enum DockTag { kDockShare = 1, kDockReview, kDockConfig, kDockWeb, kDockApps, kDockHelp };
constexpr const char* kDockPictures[6] = {"Btn_Dock_Twitter.png", "Btn_Dock_Review.png",
                                          "Btn_Dock_Config.png",  "Btn_Dock_Web.png",
                                          "Btn_Dock_App.png",     "Btn_Dock_Help.png"};

// Games added to the auto-turbo stock the first time the title is built on a new calendar day.
constexpr int kLoginBonusGames = 2000;
constexpr const char* kStartTimer = "TitleScene.start";

}  // namespace

mk::Scene* TitleScene::createScene() {
    mk::Scene* scene = mk::Scene::create();
    // When no layer comes back the caller still gets a scene, only an empty one.
    if (TitleScene* layer = TitleScene::create())
        scene->addChild(layer);
    return scene;
}

TitleScene* TitleScene::create() {
    return mk::createNode<TitleScene>();
}

// The order matters here: the store is needed by the mode fix and the caption, visibleSize by
// everything centred on the screen, and menuPanel by addButton. Last comes the choice between the
// daily bonus and the announcements, once the screen they appear over is built.
bool TitleScene::init() {
    if (!mk::Layer::init())
        return false;

    store = SaveStore::getInstance();
    auto* keys = mk::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](mk::KeyCode key, mk::Event*) {
        if (key == mk::KeyCode::Back)
            onBackKey();
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    view::setBackKey(true);

    // A STEP-UP challenge offered from Free mode leaves the mode at 18 with the free record
    // marked; the title shows that as Free mode again.
    if (store->getInt(kSettingsRecord, savekey::kGameMode) == savekey::kStepUpRecord &&
        store->getString(savekey::kFreeRecord, savekey::kCurrentMode) == savekey::kFreeModeStepUp)
        store->setInt(kSettingsRecord, savekey::kGameMode, 0);

    visibleSize = mk::Director::getInstance()->getVisibleSize();

    // The white cover takes itself out of the layer at the end of its sequence, so no member
    // points to it and nothing else has to remove it.
    mk::LayerColor* flash = view::makeScreenLayer(mk::Color4B(255, 255, 255, 255), {0.5f, 0.5f});
    addChild(flash, kZCover);
    // A fade of a second over the whole screen: at film rate it looks the same, and every
    // other frame of it needs no drawing.
    flash->runAction(mk::Paced::create(
        mk::Sequence::create(mk::DelayTime::create(0.5f),
                             mk::EaseIn::create(mk::FadeTo::create(1.0f, 0), 1.0f),
                             mk::RemoveSelf::create()),
        kFlashSteps));

    // An opaque white ground. The background picture over it starts at opacity 76 of 255, about 30
    // percent, so this white is what makes it look pale rather than dark.
    addChild(view::makeScreenLayer(mk::Color4B(255, 255, 255, 255), {0.5f, 0.5f}), kZBase);

    background = mk::Sprite::create("Title_Image_Bg.png");
    if (background) {
        background->setPosition(visibleSize.width / 2, visibleSize.height / 2);
        background->setOpacity(76);
        background->setFillsScreenHeight(true);
        // Its light reaches the sides of a landscape screen, breathing and drifting with it.
        background->setCascadeOpacityEnabled(true);
        const mk::Size art = background->getContentSize();
        if (view::Surround* surround = view::Surround::create(
                "Title_Image_Surround", mk::Rect(0, 0, art.width, art.height), false))
            background->addChild(surround, -1);
        addChild(background, kZBase);
        // Both sequences last 8 s and end where they began: the drift goes 24 down and 24 up, the
        // opacity from 76 to 255 and back. The loop therefore repeats without a jump, provided
        // that the starting opacity set above and the last FadeTo stay equal.
        auto* drift = mk::Sequence::create(
            mk::EaseInOut::create(mk::MoveBy::create(4.0f, mk::Vec2(0, -24)), 1.5f),
            mk::EaseInOut::create(mk::MoveBy::create(4.0f, mk::Vec2(0, 24)), 1.5f));
        auto* breathe =
            mk::Sequence::create(mk::FadeTo::create(4.0f, 255), mk::FadeTo::create(4.0f, 76));
        // Its light changes by a step or two of opacity and about a pixel a tenth of a second:
        // a dozen steps a second look the same, and the frames between need no drawing.
        background->runAction(mk::Paced::create(
            mk::RepeatForever::create(mk::Spawn::create(drift, breathe)), kAmbientSteps));
    }

    // A fully transparent layer that only carries the column. The logo, caption and buttons are
    // placed in its coordinates, so they stay together in the middle of the screen whatever its
    // size.
    menuPanel = mk::LayerColor::create(mk::Color4B(255, 255, 255, 0), view::kColumnWidth,
                                       view::kDesignHeight);
    // The anchor has to count, or the position set below would not be that of the panel's middle.
    menuPanel->setIgnoreAnchorPointForPosition(false);
    menuPanel->setAnchorPoint(mk::Vec2(0.5f, 0.5f));
    menuPanel->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    addChild(menuPanel, kZBase);

    if (mk::Sprite* logo = mk::Sprite::create("Image_Logo.png")) {
        logo->setScale(0.5f);
        logo->setPosition(288, 600);
        menuPanel->addChild(logo, 1);
    }

    // Created empty and filled by refreshModeLabel, so the first caption comes from the same code
    // as the one shown after the list closes. The spoken title reads the label's text and so has
    // to follow the refresh.
    modeLabel = mk::Label::createWithTTF("", "Bodoni72-Book.ttf", 28);
    modeLabel->setTextColor(mk::Color4B(0, 0, 0, 255));
    modeLabel->setOpacity(229);
    modeLabel->setPosition(288, 362);
    menuPanel->addChild(modeLabel, 2, "LABEL_MODE_TS");
    refreshModeLabel();
    voice::say(text::tr("voice.title", {modeLabel->getString()}));

    // Makes one half-scale button and routes its touch events to a member function. It returns
    // null if the picture gives no button, and the title is then built without that one.
    // kInvalidTag leaves the button untagged, as for START, whose handler never looks at a tag.
    auto addButton = [this](const char* picture, mk::Vec2 position, int tag,
                            void (TitleScene::*handler)(mk::Ref*, mk::Button::TouchEventType)) {
        mk::Button* button = view::makeHalfButton(picture);
        if (!button)
            return button;
        button->setPosition(position);
        if (tag != mk::Node::kInvalidTag)
            button->setTag(tag);
        button->addTouchEventListener(
            [this, handler](mk::Ref* sender, mk::Button::TouchEventType type) {
                (this->*handler)(sender, type);
            });
        menuPanel->addChild(button, 1);
        return button;
    };
    startButton = addButton("Btn_Menu_Start.png", mk::Vec2(288, 440), mk::Node::kInvalidTag,
                            &TitleScene::Event_Btn_Start);
    addButton("Btn_Menu_Mode.png", mk::Vec2(144, 296), kTagMode, &TitleScene::Event_List_Open);
    addButton("Btn_Menu_Data.png", mk::Vec2(288, 260), kTagData, &TitleScene::Event_List_Open);
    // The centres run from 60 to 60 + 91.2 * 5 = 516, which puts the row evenly about x = 288, the
    // line of the logo and START.
    for (int i = 0; i < 6; ++i)
        addButton(kDockPictures[i], mk::Vec2(60 + 91.2f * i, 168), i + 1,
                  &TitleScene::Event_Btn_Sub);

    // The stored login time has to be tested before it is overwritten below. Once the new time is
    // saved, a title built again on the same day takes the other branch and grants nothing.
    if (isOneDayCourse(store->getInt64(kSettingsRecord, savekey::kLastLogin))) {
        // The back key stays off while the bonus is up. It is given back through showBonus after
        // the bonus is taken.
        view::setBackKey(false);
        // Added in 64 bits and capped: an edited save file near the top of int must not wrap
        // the stock to a negative number.
        const std::int64_t stock =
            std::int64_t{store->getInt(kSettingsRecord, savekey::kAutoTurboStock)} +
            kLoginBonusGames;
        // For example, a stock of 2147483000 gives 2147485000 in 64 bits, which is stored as
        // 2147483647.
        store->setInt(
            kSettingsRecord, savekey::kAutoTurboStock,
            static_cast<int>(std::min<std::int64_t>(stock, std::numeric_limits<int>::max())));
        store->setInt64(kSettingsRecord, savekey::kLastLogin, mk::seams().unixSeconds());
        grantLoginBonus();
    } else {
        // The back key was turned on above and is still on in this branch, so the result of start
        // is not needed here, unlike in showBonus.
        chain.start(AnnouncementChain::Entrance::Delayed);
    }

    if (SecretCodePad* pad = SecretCodePad::create()) {
        pad->onGranted = [this] { grantSecretCodeBonus(); };
        addChild(pad, kZPad);
    }

    AudioManager::getInstance()->playBgm("title", 0, true);
    return true;
}

// --- the mode caption ----------------------------------------------------------------------

std::string TitleScene::modeCaption(int g, const std::string& s, int k) {
    // Free mode with the step-up mark is captioned as a step. That is the state init leaves after
    // it resets the mode: g is Free, s holds the mark, and k, read from the step-up record, picks
    // the label. The last argument of titleLabel tells this case from a STEP-UP game chosen
    // directly.
    const bool offeredFromFree = g == catalog::kFreeMode && s == savekey::kFreeModeStepUp;
    // A value out of range shows nothing, not the catalogue's fallback entry.
    if (offeredFromFree || g == catalog::kStepUpMode)
        return catalog::isStep(k)
                   ? std::string(catalog::titleLabel(catalog::kStepUpMode, k, offeredFromFree))
                   : std::string();
    return catalog::isModeId(g) ? std::string(catalog::titleLabel(g, 0, false)) : std::string();
}

// Reads all three values from the store each time, so it has to be called after whatever may have
// changed them. The step is read in every mode, but modeCaption uses it only in the two step-up
// cases.
void TitleScene::refreshModeLabel() {
    modeLabel->setString(modeCaption(store->getInt(kSettingsRecord, savekey::kGameMode),
                                     store->getString(savekey::kFreeRecord, savekey::kCurrentMode),
                                     store->getInt(savekey::kStepUpRecord, savekey::kCurrentMode)));
}

// --- the day rule ----------------------------------------------------------------------------

bool TitleScene::isNewCalendarDay(std::int64_t last, std::int64_t now) {
    // Local year, month and day are compared in that order, so the time of day and the hours
    // passed do not count. From (124, 0, 31) to (124, 1, 1) is a new day even if only two minutes
    // lie between, as the month decides before the day. The comparison is strict: a clock set back
    // to an earlier day is not a new day.
    const std::tm today = mk::seams().localCalendar(now);
    const std::tm then = mk::seams().localCalendar(last);
    auto key = [](const std::tm& t) { return std::tuple(t.tm_year, t.tm_mon, t.tm_mday); };
    return key(today) > key(then);
}

// Takes the present from the same clock that init uses to store the login time, so the two values
// can be compared.
bool TitleScene::isOneDayCourse(std::int64_t last) const {
    return isNewCalendarDay(last, mk::seams().unixSeconds());
}

// --- helpers -----------------------------------------------------------------------------------

void TitleScene::setBackKeyAfter(float seconds) {
    // The check is passed as a function, not as its present answer. Several close handlers clear
    // their view pointer only after this call or closeDim, so an answer taken at the call would
    // still count the closing view as open.
    view::backKeyAfter(this, seconds, [this] { return anyViewOpen(); });
}

bool TitleScene::anyViewOpen() const {
    // A pointer here is set exactly while its view is open, so each close handler must reset its
    // own. A new kind of overlay has to be added to this list, or the back key could return while
    // it is showing.
    return listView || reviewPrompt || helpView || loginBonusView || configView || pauseView ||
           chain.isRunning();
}

// An overlay closed: its dimmer fades out, and the back key works again once it is gone.
void TitleScene::closeDim(mk::Sprite*& dim, float seconds) {
    // The dimmer is passed by reference, as it is the member dimSprite that the list, the settings
    // and the review prompt share. That works only while one of them is open at a time.
    view::closeDimmer(this, dim, seconds, seconds, [this] { return anyViewOpen(); });
}

// --- buttons -----------------------------------------------------------------------------------

// Each button is tinted while held; one press at a time acts, on its release.
mk::Button* TitleScene::releasedButton(mk::Ref* sender, mk::Button::TouchEventType type) {
    view::tintForTouch(sender, type);
    // pressLock stands first so that it is called for every event, not just the release; swapping
    // the two tests would hide the start of a press from it. Callers get null for everything
    // except a release that counts.
    if (!view::pressLock(this, sender, type) || type != mk::Button::TouchEventType::Ended)
        return nullptr;
    return dynamic_cast<mk::Button*>(sender);
}

void TitleScene::Event_Btn_Start(mk::Ref* sender, mk::Button::TouchEventType type) {
    if (!releasedButton(sender, type))
        return;

    // Going through a timer lets this handler finish, with the music paused, before the change to
    // the play scene begins.
    scheduleOnce([](float) { navigation::goToPlay(0.5f); }, 0, kStartTimer);
    AudioManager::getInstance()->pauseBgm(0);
}

// Serves both the Mode and the Data button; the tag decides which content the list shows.
void TitleScene::Event_List_Open(mk::Ref* sender, mk::Button::TouchEventType type) {
    mk::Button* button = releasedButton(sender, type);
    if (!button)
        return;
    view::setBackKey(false);
    AudioManager::getInstance()->playSe("Mode_OPEN", false);
    listView = ListView::create();
    if (!listView) {
        // Without a list there is no close handler to give the back key back, so it is done here.
        view::setBackKey(true);
        return;
    }
    dimSprite = view::openOverDimmer(this, listView, kZView, kZDim, 102, 0.0f);
    listView->createView(button->getTag() == kTagMode ? ListView::Content::ModeSelect
                                                      : ListView::Content::Statistics);
    // The caption is refreshed because the mode may have been changed in the list. The handler
    // must also reset listView, or anyViewOpen would go on reporting an open view.
    listView->setOnClosed([this] {
        refreshModeLabel();
        closeDim(dimSprite, 0.3f);
        listView = nullptr;
    });
}

// The dock's actions come in two sorts. Sharing and the links open no view here, so their button
// is disabled for 1 s against repeated taps. Review, help and settings put a view over the title,
// so the back key is turned off first and returned by that view's close handler.
void TitleScene::Event_Btn_Sub(mk::Ref* sender, mk::Button::TouchEventType type) {
    mk::Button* button = releasedButton(sender, type);
    if (!button)
        return;

    AudioManager* audio = AudioManager::getInstance();
    switch (button->getTag()) {
        case kDockShare:
            audio->playSe("Btn02_ON", false);
            button->setTouchEnabled(false);
            view::later(button, 1.0f, [button] { button->setTouchEnabled(true); });
            view::shareScreenshot();
            break;
        case kDockReview: {
            view::setBackKey(false);
            audio->playSe("Btn02_ON", false);
            showReviewPrompt(ReviewPrompt::Kind::Plain);
            break;
        }
        case kDockWeb:
            openLink(kDockWeb, Links::kWebPage);
            break;
        case kDockApps:
            openLink(kDockApps, Links::kOtherApps);
            break;
        case kDockHelp:
            view::setBackKey(false);
            audio->playSe("Btn02_ON", false);
            showHelp();
            break;
        case kDockConfig:
            view::setBackKey(false);
            audio->playSe("Btn01_ON", false);
            configView = ConfigView::create();
            if (!configView) {
                view::setBackKey(true);
                break;
            }
            dimSprite = view::openOverDimmer(this, configView, kZView, kZDim, 204, 0.24f);
            configView->create_Se_Tip();
            configView->create_Bgm_Tip();
            configView->setOnClosed([this] {
                // Has to be read before configView is reset below. The new title then waits 0.3 s,
                // as long as the dimmer takes to fade.
                const bool relabel = configView->languageChanged();
                closeDim(dimSprite, 0.3f);
                configView = nullptr;
                // A title in another language is a new title: its pictures have words.
                if (relabel)
                    view::later(this, 0.3f, [] { navigation::goToTitle(0.3f); });
            });
            break;
        default:
            break;
    }
}

// Only the tag is passed in, so the button is looked up again in menuPanel. If it is not found,
// the link still opens, just without the 1 s pause.
void TitleScene::openLink(int dockTag, const std::string& url) {
    AudioManager::getInstance()->playSe("Btn02_ON", false);
    if (auto* button = menuPanel->getChildByTag<mk::Button>(dockTag)) {
        button->setTouchEnabled(false);
        view::later(button, 1.0f, [button] { button->setTouchEnabled(true); });
    }
    if (mk::Application* app = mk::Application::getInstance())
        app->openURL(url);
}

// The help darkens the screen with its own curtain, so no dimmer is opened here, and closing it
// calls setBackKeyAfter instead of closeDim.
void TitleScene::showHelp() {
    helpView = HelpScene::create();
    if (!helpView)
        return;
    addChild(helpView, kZView);
    helpView->setOnClosed([this] {
        AudioManager::getInstance()->playSe("Btn01_OFF", false);
        setBackKeyAfter(0.3f);
        helpView = nullptr;
    });
}

void TitleScene::showReviewPrompt(ReviewPrompt::Kind kind) {
    reviewPrompt = ReviewPrompt::create();
    if (!reviewPrompt)
        return;
    dimSprite = view::openOverDimmer(this, reviewPrompt, kZView, kZDim, 229, 0.4f);
    reviewPrompt->createText(kind);
    reviewPrompt->setOnClosed([this] {
        closeDim(dimSprite, 0.3f);
        reviewPrompt = nullptr;
    });
}

// --- back key ----------------------------------------------------------------------------------

void TitleScene::onBackKey() {
    // This flag is what keeps the quit dialog from opening over another view, which is why each
    // button that opens a view turns it off first.
    if (!view::backKeyEnabled())
        return;
    pauseView = PauseView::openOver(this, PauseView::Kind::QuitApp, kZLeaveDialog, kZCover, [this] {
        pauseView = nullptr;
        setBackKeyAfter(0.2f);
    });
}

// --- login bonus -------------------------------------------------------------------------------

void TitleScene::grantLoginBonus() {
    // Only shows the view: init has already added the games to the stock and saved the day.
    showBonus(false);
}

void TitleScene::grantSecretCodeBonus() {
    // The pad lies under every view, so nothing else is open; the bonus view holds the back key
    // as the daily one does.
    view::setBackKey(false);
    showBonus(true);
}

void TitleScene::showBonus(bool secretCode) {
    loginBonusView = LoginBonusView::create(secretCode ? LoginBonusView::kSecretCode
                                                       : LoginBonusView::kDailyBonus);
    if (!loginBonusView)
        return;
    addChild(loginBonusView, kZView);
    // The pointer is cleared at once, so that during the 0.2 s wait announcePending no longer
    // treats the bonus as open. The back key is given back here only if the chain does not start;
    // a running chain counts as an open view in anyViewOpen.
    loginBonusView->setOnTaken([this] {
        loginBonusView = nullptr;
        view::later(this, 0.2f, [this] {
            if (!chain.start(AnnouncementChain::Entrance::Immediate))
                setBackKeyAfter(0.3f);
        });
    });
}

// --- announcements -----------------------------------------------------------------------------

void TitleScene::announcePending() {
    // Under the login bonus the new items only join the queue: the bonus's close shows them.
    if (loginBonusView) {
        unlock::evaluate(*store);
        return;
    }
    chain.start(AnnouncementChain::Entrance::Delayed);
}

// The refusal is kept in the chain. The dock's review button calls showReviewPrompt without asking
// the chain, so it goes on working after this.
void TitleScene::noReviewAfterPost() {
    chain.forbidReview();
}
