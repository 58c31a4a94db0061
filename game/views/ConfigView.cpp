#include "game/views/ConfigView.h"

using namespace mk;

ConfigView* ConfigView::create() {
    return createNode<ConfigView>();
}

ConfigView::ConfigView() = default;
ConfigView::~ConfigView() = default;

bool ConfigView::init() {
    if (!Layer::init())
        return false;
    windowSize_ = Director::getInstance()->getWinSize();
    view::swallowAllTouches(this);
    return true;
}

void ConfigView::create_Se_Tip() {}
void ConfigView::create_Bgm_Tip() {}

void ConfigView::Event_Se_Minus(Ref*, Button::TouchEventType) {}
void ConfigView::Event_Se_Plus(Ref*, Button::TouchEventType) {}
void ConfigView::Event_Bgm_Minus(Ref*, Button::TouchEventType) {}
void ConfigView::Event_Bgm_Plus(Ref*, Button::TouchEventType) {}
void ConfigView::Event_Vive(Ref*, Button::TouchEventType) {}
void ConfigView::Event_Lever(Ref*, Button::TouchEventType) {}
void ConfigView::Event_Btn_Close(Ref*, Button::TouchEventType) {
    if (callback_)
        callback_(6);
    removeFromParent();
}
