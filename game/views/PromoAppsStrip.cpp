// SPDX-License-Identifier: MIT
#include "game/views/PromoAppsStrip.h"

#include "engine/core/Application.h"
#include "engine/core/EventDispatcher.h"
#include "engine/scene/Sprite.h"
#include "game/platform/Links.h"

using namespace mk;

namespace {
constexpr float kStripWidth = 538.0f;
constexpr float kStripHeight = 152.0f;
}  // namespace

PromoAppsStrip* PromoAppsStrip::create() {
    return createNode<PromoAppsStrip>();
}

bool PromoAppsStrip::init() {
    if (!Layer::init())
        return false;

    // The container also serves as the press lock: its user object is the child being held, or
    // null when no touch holds one.
    container_ = Layer::create();
    container_->setContentSize(Size(kStripWidth, kStripHeight));
    container_->setAnchorPoint(Vec2(0.5f, 0.5f));
    container_->setPosition(0, 0);
    // Lets a fade of the container carry over to the backdrop and icons.
    container_->setCascadeOpacityEnabled(true);
    addChild(container_);

    if (Sprite* backdrop = Sprite::create("icon_ads_Bg.png")) {
        backdrop->setScale(0.5f);
        backdrop->setPosition(kStripWidth / 2, 132);
        container_->addChild(backdrop);
    }
    for (int i = 0; i < Links::kPromoAppCount; ++i) {
        Sprite* icon = Sprite::create(Links::kPromoIcons[i]);
        // A missing picture leaves a gap rather than moving the others up: without icon 1, icon 2
        // still has tag 1002, x 340 and its own link.
        if (!icon)
            continue;
        icon->setScale(0.5f);
        // Four icons stand at x 56, 198, 340 and 482, which leaves 56 points from each outer
        // centre to the strip's end.
        icon->setPosition(56.0f + 142.0f * static_cast<float>(i), 56);
        container_->addChild(icon, 100, kFirstIconTag + i);
        // From the keyboard or a pad the focus stops at each icon, and its press opens the link.
        keyPresses_.push_back(mk::KeyPress::attach(icon, [i] {
            if (Application* app = Application::getInstance())
                app->openURL(Links::kPromoApps[i]);
        }));
    }

    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

bool PromoAppsStrip::onTouchBegan(Touch* touch, Event*) {
    // One icon at a time: a second finger is not claimed while the first still holds one.
    if (container_->getUserObject())
        return false;
    // Bounding boxes are in the parent's space, so the touch is converted to the container's.
    const Vec2 at = container_->convertToNodeSpace(touch->getLocation());
    for (Node* child : container_->getChildren()) {
        if (!child->getBoundingBox().containsPoint(at))
            continue;
        container_->setUserObject(child);
        // 153 of 255 dims the held child to 60 percent until letGo restores it.
        child->setOpacity(153);
        return true;
    }
    return false;
}

void PromoAppsStrip::onTouchEnded(Touch* touch, Event*) {
    auto* held = dynamic_cast<Node*>(container_->getUserObject());
    if (!held)
        return;
    const Vec2 at = container_->convertToNodeSpace(touch->getLocation());
    // Turns the tag back into the link's index: 1002 gives 2. A release that has slid off the held
    // child opens nothing.
    const int index = held->getTag() - kFirstIconTag;
    // The backdrop can be the held child too; only the icons carry a link.
    if (held->getBoundingBox().containsPoint(at) && index >= 0 && index < Links::kPromoAppCount) {
        if (Application* app = Application::getInstance())
            app->openURL(Links::kPromoApps[index]);
    }
    // Reached whether or not a link opened; otherwise the lock would stay and onTouchBegan would
    // refuse every later touch.
    letGo();
}

void PromoAppsStrip::onTouchCancelled(Touch*, Event*) {
    letGo();
}

// Shared by release and cancel. With nothing held it only clears the user object again, so an
// extra call does no harm.
void PromoAppsStrip::letGo() {
    if (auto* held = dynamic_cast<Node*>(container_->getUserObject()))
        held->setOpacity(255);
    container_->setUserObject(nullptr);
}
