// SPDX-License-Identifier: MIT
#include "game/play/FreezeView.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/actions/Animate.h"
#include "engine/actions/EaseActions.h"
#include "engine/core/Seams.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "game/audio/AudioManager.h"
#include "game/play/Shuffle.h"
#include "game/savedata/ModeCatalog.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "game/screen/Voice.h"
#include "game/text/Text.h"

namespace {

// Each telop table with a fresh seed from the device, like the flag table's.
template <class Table>
void shuffleTelops(Table& table) {
    auto nextSeed = [] { return mk::seams().seedDevice(); };
    shuffleFresh(table, nextSeed);
}

// The pictures are numbered from 000: prefix MovrikAnime with count 7 loads MovrikAnime000.png to
// MovrikAnime006.png.
mk::Animate* frames(const char* prefix, int count, float perFrame) {
    mk::Animation* animation = mk::Animation::create();
    for (int i = 0; i < count; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "%s%03d.png", prefix, i);
        animation->addSpriteFrameWithFile(name);
    }
    animation->setDelayPerUnit(perFrame);
    animation->setRestoreOriginalFrame(true);  // back to the empty frame afterwards
    return mk::Animate::create(animation);
}

}  // namespace

FreezeView* FreezeView::create(const FreezeRecord& freeze) {
    return mk::createNode<FreezeView>(freeze);
}

bool FreezeView::init() {
    return init(FreezeRecord{});
}

bool FreezeView::init(const FreezeRecord& record) {
    if (!mk::Layer::init())
        return false;
    freeze = record;
    voice::say(text::tr("voice.freeze",
                        {"1/" + std::to_string(catalog::oddsIdDenominator(freeze.oddsId))}));
    fewerFlashes =
        SaveStore::getInstance()->getBool(savekey::kSettingsRecord, savekey::kReduceFlashes);
    screenSize = mk::Director::getInstance()->getWinSize();

    baseLayer = view::makeScreenLayer(mk::Color4B(0, 0, 0, 255));
    addChild(baseLayer);
    view::swallowAllTouches(this);

    shuffleTelops(telopTable4);
    shuffleTelops(telopTable8);
    Animation();
    return true;
}

void FreezeView::Animation() {
    using namespace mk;
    const Vec2 centre(screenSize.width / 2, screenSize.height / 2);
    Sprite* stage = Sprite::create();
    stage->setContentSize(Size(view::kDesignWidth, view::kDesignHeight));
    stage->setAnchorPoint({0.5f, 0.5f});
    stage->setPosition(centre);
    addChild(stage, 1);

    flashLayer = view::makeScreenLayer(Color4B(255, 255, 255, 255), {0.5f, 0.5f});
    addChild(flashLayer, 2);
    if (fewerFlashes) {
        calmAnimation(stage);
        return;
    }
    flashLayer->runAction(Sequence::create(DelayTime::create(0.05f),
                                           EaseIn::create(FadeTo::create(0.1f, 0), 0.5f),
                                           EaseIn::create(FadeTo::create(0.1f, 255), 0.5f),
                                           EaseIn::create(FadeTo::create(0.1f, 0), 0.5f)));

    stage->runAction(Sequence::create(DelayTime::create(0.4f), frames("MovrikAnime", 7, 0.043f)));
    stage->runAction(Sequence::create(DelayTime::create(2.5f), frames("StopAnime", 8, 0.056f),
                                      CallFunc::create([this] { showTelop(); })));

    // The white washes of the burst's flash frames (its third and fifth) and of the STOP's
    // impact (its fourth) are drawn over the whole screen rather than painted into the frames,
    // which end at the design's width and would leave a landscape screen's sides dark.
    LayerColor* washes = view::makeScreenLayer(Color4B(255, 255, 255, 255), {0.5f, 0.5f});
    washes->setOpacity(0);
    washes->setName("FrameWashes");
    stage->addChild(washes, 1);  // over the frames, reaching past the stage to the screen's sides
    struct Wash {
        float at, length;
        std::uint8_t opacity;
    };
    const Wash plan[] = {{0.4f + 2 * 0.043f, 0.043f, 150},
                         {0.4f + 4 * 0.043f, 0.043f, 150},
                         {2.5f + 3 * 0.056f, 0.056f, 110}};
    std::vector<FiniteTimeAction*> steps;
    float now = 0;
    for (const Wash& w : plan) {
        steps.push_back(DelayTime::create(w.at - now));
        steps.push_back(CallFunc::create([washes, o = w.opacity] { washes->setOpacity(o); }));
        steps.push_back(DelayTime::create(w.length));
        steps.push_back(CallFunc::create([washes] { washes->setOpacity(0); }));
        now = w.at + w.length;
    }
    steps.push_back(RemoveSelf::create());
    washes->runAction(Sequence::create(steps));
}

// Fewer flashes: the same moments and sounds, each a single fade. The white burst becomes a
// soft glow that comes and goes once, the burst of rays is left out, and the STOP plate fades
// in where it slammed in, leaving when the telop comes as before.
void FreezeView::calmAnimation(mk::Sprite* stage) {
    using namespace mk;
    flashLayer->setOpacity(0);
    flashLayer->runAction(Sequence::create(EaseOut::create(FadeTo::create(0.35f, 90), 2.0f),
                                           EaseIn::create(FadeTo::create(0.85f, 0), 2.0f)));
    Sprite* plate = Sprite::create("StopAnime007.png");
    if (!plate)
        plate = Sprite::create();
    plate->setAnchorPoint({0.5f, 0.5f});
    plate->setPosition(stage->getPosition());
    plate->setOpacity(0);
    plate->setName("CalmStop");
    addChild(plate, 1);
    plate->runAction(Sequence::create(DelayTime::create(2.5f), FadeTo::create(0.3f, 255),
                                      DelayTime::create(0.148f), CallFunc::create([this, plate] {
                                          plate->setVisible(false);
                                          showTelop();
                                      })));
}

std::string FreezeView::chooseTelop(int oddsId) {
    if (const std::string_view own = catalog::oddsId(oddsId).telop; !own.empty())
        return std::string(own);
    // Three chances in four for the plain telop, else one of the eight.
    if (telopTable4[mk::seams().random32() & 3u] != 0)
        return "Telop_0.png";
    return "Telop_" + std::to_string(telopTable8[mk::seams().random32() & 7u]) + ".png";
}

void FreezeView::showTelop() {
    telop = mk::Sprite::create(chooseTelop(freeze.oddsId));
    if (!telop)
        telop = mk::Sprite::create();
    telop->setScale(0.5f);
    telop->setAnchorPoint({0.5f, 0.5f});
    telop->setPosition(view::visibleSize().width / 2, view::visibleSize().height / 2);
    telop->setName("Telop");
    addChild(telop, 1);
    // Blinking ten times a second is a flash; with fewer flashes the telop stays still.
    if (!fewerFlashes)
        schedule([this](float dt) { Telop(dt); }, 0.05f, "Telop");

    // The tap is taken only from here on: a tap before the telop does nothing.
    auto* tap = mk::EventListenerTouchOneByOne::create();
    tap->setSwallowTouches(true);
    tap->setBlocksEverythingBelow(true);
    tap->onTouchBegan = [](mk::Touch*, mk::Event*) { return true; };
    tap->onTouchEnded = [this](mk::Touch*, mk::Event*) { onTap(); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(tap, baseLayer);
    // Enter is the tap from a keyboard (Space, held for the lever, reaches the tap as a touch).
    auto* keys = mk::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](mk::KeyCode key, mk::Event*) {
        if (key == mk::KeyCode::Enter)
            onTap();
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, baseLayer);
}

void FreezeView::Telop(float) {
    if (!telop)
        return;
    // blinkState starts true, so the first tick fades down to 178 and the next one back to 255. A
    // fade lasts exactly one timer interval.
    const bool wasSet = blinkState;
    blinkState = !blinkState;
    telop->runAction(mk::FadeTo::create(0.05f, wasSet ? 178 : 255));
}

void FreezeView::onTap() {
    if (!tapAllowed)
        return;
    tapAllowed = false;
    AudioManager::getInstance()->playBgm(std::string(catalog::oddsId(freeze.oddsId).resultMusic), 0,
                                         false);
    scheduleOnce([this](float dt) { fadeToWhite(dt); }, 0, "fadeToWhite");
}

void FreezeView::fadeToWhite(float) {
    flashLayer->stopAllActions();
    flashLayer->runAction(mk::EaseIn::create(mk::FadeTo::create(0.5f, 255), 3.0f));
    scheduleOnce([this](float dt) { finish(dt); }, 1.0f, "finish");
}

void FreezeView::finish(float) {
    if (onDone)
        onDone();
    removeFromParent();
}
