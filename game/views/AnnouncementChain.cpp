// SPDX-License-Identifier: MIT
#include "game/views/AnnouncementChain.h"

#include <utility>

#include "game/savedata/SaveKeys.h"
#include "game/savedata/Singleton.h"
#include "game/screen/ViewCommon.h"
#include "game/views/ReleaseView.h"
#include "game/views/ReviewView.h"

namespace {

constexpr float kGap = 0.2f;        // between one announcement's close and the next step
constexpr float kCloseLeft = 0.1f;  // of a closing announcement's fade-out after the gap
constexpr std::uint8_t kPromptDarkness = 229;

void closeBackKey() {
    Singleton::getInstance()->setBool(savekey::kSettingsRecord, savekey::kBackKeyEnabled, false);
}

}  // namespace

AnnouncementChain::AnnouncementChain(mk::Node* owner, Setup setup)
    : owner_(owner), setup_(std::move(setup)) {}

AnnouncementChain::~AnnouncementChain() = default;

bool AnnouncementChain::start(int form) {
    if (isAnnouncing()) {
        ReleaseView::Check(0);
        return false;
    }
    if (!ReleaseView::Check(0))
        return false;
    show(form);
    return true;
}

void AnnouncementChain::show(int form) {
    if (setup_.holdsBackKey)
        closeBackKey();
    announcement_ = ReleaseView::create();
    if (!announcement_)
        return;
    owner_->addChild(announcement_, setup_.announcementZ);
    announcement_->createView(form != 0 ? 1 : 0);
    ReleaseView* view = announcement_;
    announcement_->setCallback([this, view](int code) {
        if (code != ReleaseView::kResultClosed)
            return;
        // Another item waits behind this one (the front entry is still this view's): the
        // screen stays dark through the gap and into the next announcement.
        if (Singleton::getInstance()->releaseList.size() > 1) {
            view->keepScreenDarkOnClose();
            closing_ = view;
        }
        announcement_ = nullptr;
        gap_ = true;
        owner_->scheduleOnce([this](float) { next(); }, kGap, "AfterReleaseView");
    });
}

void AnnouncementChain::next() {
    gap_ = false;
    Singleton* store = Singleton::getInstance();
    store->dropAnnounced();
    const mk::RefPtr<ReleaseView> closing = std::exchange(closing_, nullptr);
    const bool more = ReleaseView::Check(1);
    if (more)
        show(1);
    if (closing) {
        if (more && announcement_)
            closing->handDarknessTo(announcement_);
        else
            closing->releaseDarkness(kCloseLeft);
    }
    if (more)
        return;
    const bool lever10Missing = store->getInt(savekey::kItemsRecord, savekey::kItemLever10) == 0;
    const bool blocked = prompt_ || (setup_.promptBlocked && setup_.promptBlocked());
    if (lever10Missing && reviewAllowed_ && !blocked) {
        showPrompt();
        return;
    }
    reviewAllowed_ = true;
    end();
}

void AnnouncementChain::showPrompt() {
    if (setup_.holdsBackKey)
        closeBackKey();
    promptDim_ = view::addDimSprite(owner_, setup_.dimZ, kPromptDarkness, 0.4f);
    prompt_ = ReviewView::create();
    if (!prompt_)
        return;
    owner_->addChild(prompt_, setup_.promptZ);
    prompt_->createText(1);
    prompt_->setCallback([this](int code) {
        if (code != ReviewView::kResultClosed)
            return;
        view::fadeOutAndRemove(promptDim_, 0.3f);
        promptDim_ = nullptr;
        prompt_ = nullptr;
        end();
    });
}

void AnnouncementChain::end() {
    if (setup_.onEnded)
        setup_.onEnded();
}
