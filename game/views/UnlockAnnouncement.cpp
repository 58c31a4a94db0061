// SPDX-License-Identifier: MIT
#include "game/views/UnlockAnnouncement.h"

#include "engine/actions/EaseActions.h"
#include "engine/scene/Label.h"
#include "game/audio/AudioManager.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "game/screen/Banner.h"
#include "game/screen/Voice.h"
#include "game/text/Text.h"

namespace {

// Announces the first entry of the save store's releaseList on a banner over a darkened screen,
// then fades out when the close button is touched. init only prepares the column and blocks
// touches; createView, called after it, builds the nodes at their starting values and queues timed
// actions that bring them in. Event_Btn_Close finds the banner and texts again by name, so the
// names given in createView must match. closed keeps a second touch from reporting the end again,
// and the darkness can be passed to another announcement or faded by itself.
const char* const kFont = view::kBannerTextFont;

}  // namespace

// Item names join the ends of a range with an ASCII tilde ("1/2~512"), which the mincho face
// draws as a small raised mark; on screen the range takes the wave dash its reader expects.
std::string UnlockAnnouncement::itemText(const std::string& item) {
    // The save keys stay the Japanese phrases older files hold; what is shown is translated.
    static const std::pair<const char*, const char*> kTexts[] = {
        {savekey::kItemLever5, "item.lever5"},
        {savekey::kItemLever10, "item.lever10"},
        {savekey::kItemLever100, "item.lever100"},
        {savekey::kItemLeverEndless, "item.leverEndless"},
        {savekey::kItemTurboEndless, "item.turboEndless"},
        {savekey::kItemStepUp, "item.stepUp"},
        {savekey::kItemModes2To512, "item.modes2To512"},
        {savekey::kItemModes1024To4096, "item.modes1024To4096"},
        {savekey::kItemMode8192, "item.mode8192"},
        {savekey::kItemMode16384, "item.mode16384"},
        {savekey::kItemMode32768, "item.mode32768"},
        {savekey::kItemMode65536, "item.mode65536"},
        {savekey::kItemMode98304, "item.mode98304"},
    };
    // Items are matched by whole string; one not in the table is shown under its own name, with
    // only the tilde changed.
    for (const auto& [key, textKey] : kTexts)
        if (item == key)
            return text::tr(textKey);
    return shownName(item);
}

// Goes byte by byte, which leaves Japanese text whole because no byte of a multi-byte UTF-8
// character equals '~'. "1/2~512" comes out with U+301C between 2 and 512.
std::string UnlockAnnouncement::shownName(const std::string& item) {
    std::string out;
    for (char c : item) {
        if (c == '~')
            out += "\u301C";
        else
            out += c;
    }
    return out;
}

UnlockAnnouncement* UnlockAnnouncement::create() {
    return mk::createNode<UnlockAnnouncement>();
}

bool UnlockAnnouncement::init() {
    if (!mk::Layer::init())
        return false;
    store = SaveStore::getInstance();
    panelLayer = view::makeColumn();
    addChild(panelLayer, 2);
    touchBlocker = view::swallowAllTouches(this);
    return true;
}

// Needs init to have run. built is set before the list is looked at, so a call that found the list
// empty also counts, and a later call does nothing.
void UnlockAnnouncement::createView(Entrance entrance) {
    if (built)
        return;
    built = true;
    if (store->releaseList.empty()) {
        // Nothing to announce: show nothing, block nothing, and report the close so that the
        // owner's chain ends as after any announcement.
        closeEmpty();
        return;
    }
    // The entrance delays below are added to shift, so the whole entrance moves as one: the close
    // button answers at 0.9 s, or at 2.1 s when delayed.
    const float shift = entrance == Entrance::Delayed ? 1.2f : 0.0f;

    screenLayer = view::makeScreenLayer(mk::Color4B(0, 0, 0, 0));
    addChild(screenLayer, 1);

    auto makeLabel = [](const std::string& text, const char* font, float size,
                        const mk::Color3B& color) {
        return view::makeLabel(text, font, size, color, mk::Vec2(), 0);
    };
    mk::Label* headline1 =
        makeLabel(text::tr("news.headline"), view::kBannerHeadlineFont, 18, mk::Color3B::white());
    headline1->setPosition(288, 576);
    panelLayer->addChild(headline1, 2, "Label1_RV");
    mk::Label* headline2 =
        makeLabel(text::tr("news.heading"), "Hoefler Text.ttf", 36, mk::Color3B::white());
    headline2->setPosition(288, 544);
    panelLayer->addChild(headline2, 2, "Label2_RV");

    mk::Sprite* plate = view::makeHeadlinePlate();
    panelLayer->addChild(plate, 1, "Plate_RV");

    mk::Sprite* banner = view::makeBannerBand();
    banner->setPosition(288, 512);
    banner->setScaleX(0);
    panelLayer->addChild(banner, 2, "BG_RV");

    mk::Label* item =
        makeLabel(itemText(store->releaseList.front()), kFont, 27, mk::Color3B::black());
    voice::say(text::tr("voice.unlock", {itemText(store->releaseList.front())}));
    item->setPosition(384, 98);
    banner->addChild(item, 2, "LABEL_Release_RV");
    mk::Label* sentence = makeLabel(text::tr("news.unlocked"), kFont, 23, mk::Color3B::black());
    sentence->setPosition(384, 58);
    banner->addChild(sentence, 2, "LABEL_Release2_RV");
    mk::Sprite* picture = view::addItemPicture(banner, store->releaseList.front());

    closeButton = mk::Button::create("Close_Btn_Bonus.png");
    if (!closeButton)
        closeButton = mk::Button::create();
    closeButton->setScale(0.5f);
    closeButton->setOpacity(0);
    closeButton->setPressedActionEnabled(false);
    // Stays dead until its entrance ends, so an early touch cannot close the announcement while it
    // is still appearing.
    closeButton->setTouchEnabled(false);
    closeButton->setPosition(288, 373);
    closeButton->addTouchEventListener([this](mk::Ref* sender, mk::Button::TouchEventType type) {
        Event_Btn_Close(sender, type);
    });
    panelLayer->addChild(closeButton, 4, "BTN_CLOSE_RV");

    using namespace mk;
    auto after = [](float delay, FiniteTimeAction* action) {
        return Sequence::create(DelayTime::create(delay), action);
    };
    screenLayer->runAction(after(shift, FadeTo::create(0.4f, 204)));
    item->runAction(after(shift, FadeTo::create(0.2f, 255)));
    sentence->runAction(after(shift, FadeTo::create(0.2f, 255)));
    if (picture)
        picture->runAction(after(shift, FadeTo::create(0.2f, 255)));
    plate->runAction(after(shift + 0.3f, FadeTo::create(0.02f, 255)));
    banner->runAction(after(shift, EaseSineIn::create(ScaleTo::create(0.2f, 1.0f))));
    // Both headlines rise 56 points, 576 to 632 and 544 to 600, so they stay 32 points apart.
    headline1->runAction(
        after(shift + 0.3f,
              Spawn::create(FadeTo::create(0.02f, 255),
                            EaseElasticOut::create(MoveTo::create(0.2f, {288, 632}), 0.5f))));
    headline2->runAction(
        after(shift + 0.3f,
              Spawn::create(FadeTo::create(0.02f, 255),
                            EaseElasticOut::create(MoveTo::create(0.2f, {288, 600}), 0.5f))));
    closeButton->runAction(after(shift + 0.7f, FadeTo::create(0.2f, 255)));
    // The callback holds the button rather than this; it runs as an action of that same button, so
    // the pointer is valid whenever it fires.
    Button* button = closeButton;
    closeButton->runAction(after(
        shift + 0.7f, Sequence::create(MoveTo::create(0.2f, {288, 433}), CallFunc::create([button] {
                                           button->setTouchEnabled(true);
                                       }))));
    // (The headlines' plate stays opaque, so that nothing behind shows through it.)
    for (Node* node :
         {static_cast<Node*>(banner), static_cast<Node*>(headline1), static_cast<Node*>(headline2)})
        node->runAction(after(shift + 0.7f, FadeTo::create(0.2f, 204)));

    if (shift == 0)
        AudioManager::getInstance()->playSe("Attention", false);
    else
        scheduleOnce([](float) { AudioManager::getInstance()->playSe("Attention", false); }, shift,
                     "Attention");
}

// Acts on the touch going down, not on its release. closeButton and the banner must exist, so
// createView has to have built them.
void UnlockAnnouncement::Event_Btn_Close(mk::Ref*, mk::Button::TouchEventType type) {
    if (type != mk::Button::TouchEventType::Began || closed)
        return;
    closed = true;
    closeButton->setTouchEnabled(false);
    if (onClosed)
        onClosed();
    mk::Node* banner = panelLayer->getChildByName("BG_RV");
    // keepDark is read after onClosed, so a value set during the callback still counts. A kept
    // screenLayer is not faded but leaves with its parent 0.3 s later.
    for (mk::Node* node :
         {keepDark ? nullptr : static_cast<mk::Node*>(screenLayer),
          banner->getChildByName("LABEL_Release_RV"), banner->getChildByName("LABEL_Release2_RV"),
          banner, panelLayer->getChildByName("Label1_RV"), panelLayer->getChildByName("Label2_RV"),
          static_cast<mk::Node*>(closeButton), banner->getChildByName("ItemPicture"),
          panelLayer->getChildByName("Plate_RV")}) {
        if (!node)
            continue;
        // Actions still running from the entrance would go on changing opacity against this fade.
        node->stopAllActions();
        node->runAction(mk::FadeTo::create(0.3f, 0));
    }
    runAction(mk::Sequence::create(mk::DelayTime::create(0.3f), mk::RemoveSelf::create()));
}

// Does nothing unless both announcements have a screenLayer, which an empty one does not build.
// next takes over the current opacity at once and this layer drops to 0 in the same call: two
// black layers at 204 of 255, each 80 percent, would darken the screen to 96 percent.
void UnlockAnnouncement::handDarknessTo(UnlockAnnouncement* next) {
    if (!next || !next->screenLayer || !screenLayer)
        return;
    next->screenLayer->stopAllActions();
    next->screenLayer->setOpacity(screenLayer->getOpacity());
    screenLayer->stopAllActions();
    screenLayer->setOpacity(0);
}

// Fades from whatever opacity the layer has now, after stopping a fade still under way.
void UnlockAnnouncement::releaseDarkness(float seconds) {
    if (!screenLayer)
        return;
    screenLayer->stopAllActions();
    screenLayer->runAction(mk::FadeTo::create(seconds, 0));
}

void UnlockAnnouncement::closeEmpty() {
    closed = true;
    if (touchBlocker)
        touchBlocker->setEnabled(false);
    // On the next frame: the owner sets its callback only after createView returns.
    scheduleOnce(
        [this](float) {
            // The callback comes first, because removal may destroy this object and onClosed with
            // it.
            if (onClosed)
                onClosed();
            removeFromParent();
        },
        0, "closeEmpty");
}
