// SPDX-License-Identifier: MIT
#include "game/views/LoginBonusView.h"

#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "game/screen/Banner.h"
#include "game/screen/Voice.h"
#include "game/text/Text.h"

namespace {

// Used for the two lines inside the banner; the headline above it takes view::kBannerHeadlineFont
// instead.
constexpr const char* kHeadlineFont = view::kBannerTextFont;
constexpr const char* kLatinFont = "Hoefler Text.ttf";

// Labels start invisible. runEntrance() and Event_Btn_Close() find them again by `name`, so a
// renamed label has to be renamed there too.
mk::Label* addLabel(mk::Node* parent, const std::string& text, const char* font, float size,
                    mk::Color4B color, mk::Vec2 position, const std::string& name) {
    mk::Label* label = mk::Label::createWithTTF(text, font, size);
    label->setTextColor(color);
    label->setOpacity(0);
    label->setPosition(position);
    parent->addChild(label, 2, name);
    return label;
}

// One entrance step: wait `delay` from the building of the view, then run `action`.
void after(mk::Node* node, float delay, mk::FiniteTimeAction* action) {
    // Lets runEntrance() hand over the results of getChildByName() unchecked: a part that was not
    // built is skipped.
    if (!node)
        return;
    // Steps given to the same node do not queue up. Each runs beside the others and counts its
    // delay from the same start.
    node->runAction(mk::Sequence::create(mk::DelayTime::create(delay), action));
}

}  // namespace

// These are catalogue keys, not text; init() looks them up when a view is built.
const LoginBonusView::Gift LoginBonusView::kDailyBonus = {"login.today", "login.heading",
                                                          "login.item"};
const LoginBonusView::Gift LoginBonusView::kSecretCode = {"secret.headline", "secret.heading",
                                                          "secret.item"};

LoginBonusView* LoginBonusView::create() {
    return mk::createNode<LoginBonusView>(kDailyBonus);
}

LoginBonusView* LoginBonusView::create(const Gift& gift) {
    return mk::createNode<LoginBonusView>(gift);
}

// The plain form inherited from Layer falls back to the daily bonus.
bool LoginBonusView::init() {
    return init(kDailyBonus);
}

// Builds every part hidden or closed, then starts the entrance. The gift is read here and not
// kept, so it need not outlive the call.
bool LoginBonusView::init(const Gift& gift) {
    if (!mk::Layer::init())
        return false;
    voice::say(text::tr("voice.login", {text::tr(gift.headline), text::tr(gift.item)}));

    screenSize = mk::Director::getInstance()->getWinSize();

    // Fully transparent for now; runEntrance() darkens it to 204 of 255, which is 80 percent.
    curtain = view::makeScreenLayer(mk::Color4B(0, 0, 0, 0));
    addChild(curtain);

    panelLayer =
        mk::LayerColor::create(mk::Color4B(0, 0, 0, 0), view::kColumnWidth, view::kDesignHeight);
    // With the anchor respected, the position means the middle of the column's lower edge: in a
    // window 768 wide it stands at x 384.
    panelLayer->setIgnoreAnchorPointForPosition(false);
    panelLayer->setAnchorPoint(mk::Vec2(0.5f, 0.0f));
    panelLayer->setPosition(screenSize.width / 2, 0);
    addChild(panelLayer);

    view::swallowAllTouches(this);

    addLabel(panelLayer, text::tr(gift.headline), view::kBannerHeadlineFont, 18,
             mk::Color4B(255, 255, 255, 255), mk::Vec2(288, 576), "Label1_LV");
    addLabel(panelLayer, text::tr(gift.latinHeadline), kLatinFont, 36,
             mk::Color4B(255, 255, 255, 255), mk::Vec2(288, 544), "Label2_LV");

    mk::Sprite* plate = view::makeHeadlinePlate();
    panelLayer->addChild(plate, 1, "Plate_LV");

    banner = view::makeBannerBand();
    banner->setPosition(288, 512);
    // Closed to no width; the entrance opens it sideways by scaling it to 1.
    banner->setScaleX(0);
    panelLayer->addChild(banner, 2, "BG_LV");

    addLabel(banner, text::tr(gift.item), kHeadlineFont, 27, mk::Color4B(0, 0, 0, 255),
             mk::Vec2(384, 98), "text_LV");
    addLabel(banner, text::tr("login.obtained"), kHeadlineFont, 23, mk::Color4B(0, 0, 0, 255),
             mk::Vec2(384, 58), "text_LV2");
    // The picture goes by the item's Japanese name, which is also its save key's.
    view::addItemPicture(banner, text::trIn(text::kDefaultLanguage, gift.item));

    // Without its picture the button stays null, and both the entrance and the exit check for
    // that.
    takeButton = mk::Button::create("Uketoru_Btn.png");
    if (takeButton) {
        takeButton->setScale(0.5f);
        takeButton->setOpacity(0);
        takeButton->setPressedActionEnabled(false);
        // Off until runEntrance() turns it on after kButtonReadyDelay, so that an early tap cannot
        // take the bonus before it has been announced.
        takeButton->setTouchEnabled(false);
        takeButton->setPosition(288, 433);
        takeButton->addTouchEventListener([this](mk::Ref* sender, mk::Button::TouchEventType type) {
            Event_Btn_Close(sender, type);
        });
        panelLayer->addChild(takeButton, 2);
    }

    // Has to come last, since it looks up the children added above by their names.
    runEntrance();
    return true;
}

// The timeline, in seconds from the building of the view: at 1.2 the curtain darkens and the band
// opens, at 1.7 the headlines and their plate appear, at 2.3 the item text, the picture and the
// button follow.
void LoginBonusView::runEntrance() {
    mk::Node* label1 = panelLayer->getChildByName("Label1_LV");
    mk::Node* label2 = panelLayer->getChildByName("Label2_LV");
    mk::Node* text1 = banner->getChildByName("text_LV");
    mk::Node* text2 = banner->getChildByName("text_LV2");
    mk::Node* picture = banner->getChildByName("ItemPicture");
    mk::Node* plate = panelLayer->getChildByName("Plate_LV");

    after(curtain, 1.2f, mk::FadeTo::create(0.3f, 204));
    // Open at 1.2 + 0.6 = 1.8 seconds, half a second before the texts inside it fade in, so they
    // are never seen squeezed by the band's scale.
    after(banner, 1.2f, mk::EaseSineIn::create(mk::ScaleTo::create(0.6f, 1.0f)));

    for (mk::Node* label : {label1, label2, plate})
        after(label, 1.7f, mk::FadeTo::create(0.04f, 255));
    // Both headlines spring up by 56 units, from 576 to 632 and from 544 to 600, and come to rest
    // at 2.3 seconds, just as the item text starts.
    after(label1, 1.7f,
          mk::EaseElasticOut::create(mk::MoveTo::create(0.6f, mk::Vec2(288, 632)), 0.5f));
    after(label2, 1.7f,
          mk::EaseElasticOut::create(mk::MoveTo::create(0.6f, mk::Vec2(288, 600)), 0.5f));

    for (mk::Node* text : {text1, text2, picture}) after(text, 2.3f, mk::FadeTo::create(0.2f, 255));
    if (takeButton) {
        after(takeButton, 2.3f, mk::FadeTo::create(0.2f, 255));
        // The action runs on the button itself, so the captured pointer is valid for as long as
        // the action can fire.
        mk::Button* button = takeButton;
        after(takeButton, kButtonReadyDelay,
              mk::CallFunc::create([button] { button->setTouchEnabled(true); }));
    }

    // The banner and headlines settle back a little once the item text is in.
    // (The headlines' plate stays opaque, so that nothing behind shows through it.)
    for (mk::Node* node : {static_cast<mk::Node*>(banner), label1, label2})
        after(node, 2.3f, mk::FadeTo::create(0.2f, 178));
}

void LoginBonusView::Event_Btn_Close(mk::Ref* sender, mk::Button::TouchEventType type) {
    if (type != mk::Button::TouchEventType::Began)
        return;
    // Switching the button off is what keeps onTaken from being called a second time during the
    // fade.
    if (auto* button = dynamic_cast<mk::Button*>(sender))
        button->setTouchEnabled(false);

    // Called before the exit starts, with the view still in place and its parts still needed
    // below.
    if (onTaken)
        onTaken();

    // Children are listed beside their parents, so the exit does not rely on opacity being passed
    // down. Each fade starts from the part's present opacity, and all reach 0 together after 0.3
    // seconds.
    mk::Node* parts[] = {curtain,
                         panelLayer->getChildByName("Label1_LV"),
                         panelLayer->getChildByName("Label2_LV"),
                         banner,
                         banner->getChildByName("text_LV"),
                         banner->getChildByName("text_LV2"),
                         takeButton,
                         banner->getChildByName("ItemPicture"),
                         panelLayer->getChildByName("Plate_LV")};
    // The button and the item's picture may be missing.
    for (mk::Node* part : parts)
        if (part)
            part->runAction(mk::FadeTo::create(0.3f, 0));

    // The view takes itself away once the fades are over, so an owner that holds a plain pointer
    // to it must let go of it by then.
    runAction(mk::Sequence::create(mk::DelayTime::create(0.3f), mk::RemoveSelf::create()));
}
