// SPDX-License-Identifier: MIT
#include "game/views/GameMenu.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/actions/EaseActions.h"
#include "engine/core/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "game/audio/AudioManager.h"
#include "game/platform/EventListenerGesture.h"
#include "game/savedata/ModeCatalog.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "game/screen/Overlay.h"
#include "game/screen/Voice.h"
#include "game/text/Text.h"
#include "game/views/AnnouncementChain.h"
#include "game/views/ConfigView.h"
#include "game/views/GameMenuPanel.h"
#include "game/views/PauseView.h"
#include "game/views/PromoAppsStrip.h"
#include "game/views/StatisticsPanel.h"

using namespace mk;

namespace {
// The panel root rests with the sheet above the screen, only its lowest strip showing under
// the header picture, and drops to just below the top edge when open.
constexpr float kClosedY = 724.0f;
constexpr float kOpenY = 3.0f;
constexpr float kSlideSeconds = 0.4f;
constexpr float kSlidePeriod = 0.5f;
constexpr float kSheetBottom = 208.0f;
constexpr float kButtonY = 51.0f;
constexpr float kHeaderHeight = 92.0f;

// The header sits just above the top edge; its picture hangs down into the screen and covers
// the sliding sheet's upper end. On a screen taller than the design the strip is on screen:
// there it reaches the screen's top, also after a resize changed the band, and shows the
// cabinet's hood that the game shows there, so that the sheet slides out from under it.
class MenuHeader : public LayerColor {
public:
    static MenuHeader* create(float x) {
        auto* header =
            createNodeWith<MenuHeader>(&LayerColor::initWithColor, Color4B(155, 155, 155, 255),
                                       view::kColumnWidth, kHeaderHeight);
        if (!header)
            return nullptr;
        header->setAnchorPoint(Vec2(0.5f, 0));
        header->setPosition(x, view::kDesignHeight);
        if ((header->hood_ = Sprite::create("Game_Surround_T.png"))) {
            header->hood_->setAnchorPoint(Vec2(0.5f, 0));
            header->hood_->setPosition(view::kColumnWidth / 2, 0);
            header->hood_->setVisible(false);
            header->hood_->setName("Swipe_Header_Hood");
            header->addChild(header->hood_);
        }
        header->setFillsScreenHeight(true);
        return header;
    }
    void fitScreenHeight(const Rect& screen) override {
        const float bandAbove = screen.maxY() - view::kDesignHeight;
        setColor(bandAbove > 0 ? Color3B{0, 0, 0} : Color3B{155, 155, 155});
        setContentSize(Size(getContentSize().width, std::max(kHeaderHeight, bandAbove)));
        if (hood_) {
            // Half resolution, and grown like the game's own hood where the band is taller.
            constexpr float kHoodScale = 2.0f;
            const float reach = hood_->getContentSize().height * kHoodScale;
            hood_->setVisible(bandAbove > 0.5f);
            hood_->setScale(kHoodScale * std::max(1.0f, bandAbove / std::max(1.0f, reach)));
        }
    }

private:
    Sprite* hood_ = nullptr;
};

// The sheet's edges: a gilt rim down each side, outside the sheet so that only a screen wider
// than the column shows it, and a hem along its lower edge. Each picture is a cross-section
// stretched along its edge.
void addSheetRims(Node* sheet) {
    const Size size = sheet->getContentSize();
    struct Edge {
        const char* picture;
        Vec2 anchor, at;
        bool alongX;
    };
    const Edge edges[] = {
        {"Swipe_Sheet_Rim_L.png", {1, 0}, {0, 0}, false},
        {"Swipe_Sheet_Rim_R.png", {0, 0}, {size.width, 0}, false},
        {"Swipe_Sheet_Hem.png", {0.5f, 1}, {size.width / 2, 0}, true},
    };
    for (const Edge& e : edges) {
        Sprite* rim = Sprite::create(e.picture);
        if (!rim)
            continue;
        const Size px = rim->getContentSize();
        rim->setAnchorPoint(e.anchor);
        rim->setPosition(e.at);
        if (e.alongX) {
            // The hem also runs under the side rims' ends.
            rim->setScaleX((size.width + 24) / std::max(1.0f, px.width));
            rim->setScaleY(0.5f);
        } else {
            rim->setScaleX(0.5f);
            rim->setScaleY(size.height / std::max(1.0f, px.height));
        }
        std::string name = e.picture;
        rim->setName(name.substr(0, name.size() - 4));
        sheet->addChild(rim, 3);
    }
}
}  // namespace

GameMenu* GameMenu::create() {
    return createNode<GameMenu>();
}

GameMenu::GameMenu() = default;
GameMenu::~GameMenu() = default;

bool GameMenu::init() {
    if (!Layer::init())
        return false;
    store_ = SaveStore::getInstance();
    voice::say(text::tr("voice.menu"));
    visibleSize_ = Director::getInstance()->getVisibleSize();
    windowSize_ = Director::getInstance()->getWinSize();

    MenuHeader* header = MenuHeader::create(visibleSize_.width / 2);
    addChild(header, 8, "Swipe_Header");
    if (Sprite* banner = Sprite::create("Image_Bnr_Area.png")) {
        banner->setScale(0.5f);
        banner->setAnchorPoint(Vec2(0.5f, 1));
        banner->setPosition(288, 0);
        header->addChild(banner);
    }

    panelRoot_ = LayerColor::create(Color4B(0, 0, 0, 0), view::kColumnWidth, view::kDesignHeight);
    panelRoot_->setAnchorPoint(Vec2(0.5f, 0));
    panelRoot_->setPosition(windowSize_.width / 2, kClosedY);
    addChild(panelRoot_, 0);

    view::swallowAllTouches(this);

    Sprite* tab = Sprite::create("Image_Swipe_Trigger.png");
    if (!tab)
        tab = Sprite::create();
    tab->setScale(0.5f);
    tab->setAnchorPoint(Vec2(0.5f, 1));
    tab->setPosition(288, kSheetBottom);
    tab->setName("Swipe_Tab");
    panelRoot_->addChild(tab, 2);

    tabGesture_ = EventListenerGesture::create();
    tabGesture_->setLongTapThreshouldSeconds(0.5f);
    tabGesture_->setSwipeThreshouldDistance(40.0f);
    tabGesture_->setTargetSprite(tab);
    view::noteUnusedTaps(tabGesture_);
    tabGesture_->onSwipe = [this](SwipeDirection direction) {
        if (direction == SwipeDirection::Up)
            scheduleOnce([this](float dt) { Swipe_Close(dt); }, 0, "Swipe_Close");
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(tabGesture_, tab);

    buildSheet();

    scheduleOnce([this](float dt) { Swipe_Trigger_Open(dt); }, 0, "Swipe_Trigger_Open");
    return true;
}

// Everything on the sheet is made from the records and the current language; a change of
// language while the settings are open over the menu makes the sheet again, in place.
void GameMenu::buildSheet() {
    if (sheet_)
        sheet_->removeFromParent();
    sheet_ = LayerColor::create(Color4B(0, 0, 0, 127), view::kColumnWidth, view::kDesignHeight);
    sheet_->setPosition(0, kSheetBottom);
    sheet_->setName("Swipe_Sheet");
    panelRoot_->addChild(sheet_, 1);
    addSheetRims(sheet_);
    LayerColor* sheet = sheet_;

    configButton_ = addMenuButton(sheet, "SwipeWin_Btn_Config.png", 43.7f, "Btn_Swipe_Config",
                                  &GameMenu::Event_Config);
    const bool turboOn = store_->getInt(savekey::kSettingsRecord, savekey::kAutoTurbo) == 1;
    turboSwitch_ =
        addMenuButton(sheet, turboOn ? "Swipe_Turbo_Switch_ON.png" : "Swipe_Turbo_Switch_OFF.png",
                      288, "Btn_Swipe_Turbo", &GameMenu::Event_Autoturbo);
    exitButton_ = addMenuButton(sheet, "SwipeWin_Btn_Exit.png", 532.3f, "Btn_Swipe_Exit",
                                &GameMenu::Event_Pause);

    if (GameMenuPanel* panel = GameMenuPanel::create()) {
        panel->setPosition(0, 50);
        panel->setCascadeOpacityEnabled(true);
        sheet->addChild(panel, 6);
    }

    // STEP-UP has its own progress on the swipe panel and no history here.
    const int mode = store_->getInt(savekey::kSettingsRecord, savekey::kGameMode);
    if (mode != catalog::kStepUpMode) {
        if (StatisticsPanel* history = StatisticsPanel::create()) {
            history->setPosition(0, mode == catalog::kFreeMode ? 141 : 104);
            history->setCascadeOpacityEnabled(true);
            sheet->addChild(history, 6);
        }
    }

    // The sheet is only half dark, and under it glow the counters, the mode plate and the
    // lever's labels; the menu's texts get a darker plate of their own to stay readable.
    // (A copy of the list: each plate joins the sheet's children.)
    const std::vector<Node*> blocks = sheet->getChildren();
    for (Node* block : blocks)
        if (dynamic_cast<GameMenuPanel*>(block) || dynamic_cast<StatisticsPanel*>(block))
            backTexts(sheet, block);

    promoAppsStrip_ = PromoAppsStrip::create();
    if (promoAppsStrip_) {
        promoAppsStrip_->setPosition(288, 188);
        promoAppsStrip_->setCascadeOpacityEnabled(true);
        sheet->addChild(promoAppsStrip_, 6);
    }
    if (closing_)
        for (Button* b : {configButton_, turboSwitch_, exitButton_}) b->setTouchEnabled(false);
}

void GameMenu::backTexts(Node* sheet, Node* block) {
    Rect box;
    bool any = false;
    std::function<void(Node*)> walk = [&](Node* n) {
        for (Node* child : n->getChildren()) {
            if (dynamic_cast<Label*>(child)) {
                const Rect r = child->getWorldBoundingBox();
                box = any ? box.unionWith(r) : r;
                any = true;
            }
            walk(child);
        }
    };
    walk(block);
    if (!any)
        return;
    constexpr float kPadX = 22, kPadY = 10;
    const Vec2 origin = sheet->convertToNodeSpace(box.origin);
    LayerColor* plate = LayerColor::create(Color4B(0, 0, 0, 215), box.size.width + 2 * kPadX,
                                           box.size.height + 2 * kPadY);
    plate->setPosition(origin.x - kPadX, origin.y - kPadY);
    sheet->addChild(plate, 5);
}

Button* GameMenu::addMenuButton(Node* sheet, const std::string& picture, float x,
                                const std::string& name,
                                void (GameMenu::*handler)(Ref*, Button::TouchEventType)) {
    Button* button = view::makeHalfButton(picture);
    if (!button)
        button = Button::create();
    button->setPosition(Vec2(x, kButtonY));
    button->addTouchEventListener(
        [this, handler](Ref* sender, Button::TouchEventType t) { (this->*handler)(sender, t); });
    sheet->addChild(button, 4, name);
    return button;
}

void GameMenu::Swipe_Trigger_Open(float) {
    panelRoot_->runAction(EaseElasticOut::create(
        MoveTo::create(kSlideSeconds, Vec2(panelRoot_->getPositionX(), kOpenY)), kSlidePeriod));
}

void GameMenu::Swipe_Close(float) {
    // A second upward swipe during the slide would report the close twice and start a
    // second removal; the menu closes once.
    if (closing_)
        return;
    closing_ = true;
    tabGesture_->setEnabled(false);

    AudioManager::getInstance()->playSe("Swipe_CLOSE", false);
    configButton_->setTouchEnabled(false);
    turboSwitch_->setTouchEnabled(false);
    exitButton_->setTouchEnabled(false);
    if (onClosed_)
        onClosed_();
    panelRoot_->stopAllActions();
    panelRoot_->runAction(Sequence::create(
        EaseElasticOut::create(
            MoveTo::create(kSlideSeconds, Vec2(panelRoot_->getPositionX(), kClosedY)),
            kSlidePeriod),
        RemoveSelf::create()));
    runAction(Sequence::create(DelayTime::create(kSlideSeconds), RemoveSelf::create()));
}

// The three buttons share one press: the first finger down owns it, any other finger only
// gets its tint back. True when the owning finger was released on its button.
bool GameMenu::pressed(Ref* sender, Button::TouchEventType type) {
    const bool acts = view::pressLock(this, sender, type);
    if (type == Button::TouchEventType::Began) {
        if (acts)
            view::tintForTouch(sender, type);
        return false;
    }
    view::tintForTouch(sender, type);
    // A finger held on a button while another closes the menu must not open a dialog (and
    // switch the back key off) in a view that is about to go.
    return acts && type == Button::TouchEventType::Ended && !closing_;
}

void GameMenu::Event_Config(Ref* sender, Button::TouchEventType type) {
    if (!pressed(sender, type) || configView_)
        return;
    AudioManager::getInstance()->playSe("Btn01_ON", false);
    configDim_ = view::makeDimSprite();
    addChild(configDim_, 9, "Swipe_Config_Dim");
    configDim_->runAction(FadeTo::create(0.4f, 127));

    configView_ = ConfigView::create();
    if (!configView_) {
        view::fadeOutAndRemove(configDim_, 0.3f);
        configDim_ = nullptr;
        return;
    }
    addChild(configView_, 10);
    configView_->create_Se_Tip();
    configView_->create_Bgm_Tip();
    configView_->setOnLanguageChanged([this] { buildSheet(); });
    configView_->setOnClosed([this] {
        view::fadeOutAndRemove(configDim_, 0.3f);
        configDim_ = nullptr;
        configView_ = nullptr;
    });
}

void GameMenu::Event_Autoturbo(Ref* sender, Button::TouchEventType type) {
    if (!pressed(sender, type))
        return;
    using namespace savekey;
    // An integer despite the key's name; the game scene reads it when the menu closes.
    if (store_->getInt(kSettingsRecord, kAutoTurbo) == 0) {
        AudioManager::getInstance()->playSe("Turbo_ON", false);
        store_->setInt(kSettingsRecord, kAutoTurbo, 1);
        turboSwitch_->loadTextureNormal("Swipe_Turbo_Switch_ON.png");
    } else {
        AudioManager::getInstance()->playSe("Turbo_OFF", false);
        store_->setInt(kSettingsRecord, kAutoTurbo, 0);
        turboSwitch_->loadTextureNormal("Swipe_Turbo_Switch_OFF.png");
    }
}

void GameMenu::Event_Pause(Ref* sender, Button::TouchEventType type) {
    if (!pressed(sender, type) || pauseView_)
        return;
    // The device back key must not open a second leave dialog over this one.
    pauseView_ = PauseView::openOver(this, PauseView::Kind::LeavePlay, 20, 9, [this] {
        pauseView_ = nullptr;
        // An announcement that came in meanwhile keeps the key until its chain ends.
        view::backKeyAfter(this, 0.2f, [] { return AnnouncementChain::anyRunning(); });
    });
    if (pauseView_)
        pauseView_->dimmer()->setName("Swipe_Pause_Dim");
}
