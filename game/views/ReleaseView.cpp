/*
 * A plain layer without behaviour of its own: Check returns false for any argument, and the
 * remaining methods do nothing.
 */
#include "game/views/ReleaseView.h"

ReleaseView* ReleaseView::create() {
    return mk::createNode<ReleaseView>();
}

bool ReleaseView::init() {
    return mk::Layer::init();
}

bool ReleaseView::Check(int) {
    return false;
}

void ReleaseView::createView(int) {}

void ReleaseView::Event_Btn_Close(mk::Ref*, mk::Button::TouchEventType) {}

void ReleaseView::closeEmpty() {}
