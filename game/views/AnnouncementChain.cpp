// SPDX-License-Identifier: MIT
#include "game/views/AnnouncementChain.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "game/savedata/UnlockRules.h"
#include "game/screen/Overlay.h"
#include "game/screen/ViewCommon.h"
#include "game/views/ReviewPrompt.h"
#include "game/views/UnlockAnnouncement.h"

namespace {

// Opens unlock announcements one after another on the owner's node, then possibly the review
// prompt, and then reports the end. A view's close callback starts a short timer, and next() drops
// what was announced and either shows another entry, opens the prompt or ends the run. The living
// chains register in one shared list, which lets start() refuse a second view while any of them is
// announcing.
constexpr float kGap = 0.2f;        // between one announcement's close and the next step
constexpr float kCloseLeft = 0.1f;  // of a closing announcement's fade-out after the gap
constexpr std::uint8_t kPromptDarkness = 229;

void closeBackKey() {
    view::setBackKey(false);
}

// Every chain alive, so that one chain can see another's announcement on screen.
std::vector<const AnnouncementChain*>& chains() {
    static std::vector<const AnnouncementChain*> all;
    return all;
}

}  // namespace

AnnouncementChain::AnnouncementChain(mk::Node* owner, Setup setup)
    : owner_(owner), setup_(std::move(setup)) {
    chains().push_back(this);
}

AnnouncementChain::~AnnouncementChain() {
    // An entry left behind would be a dangling pointer for the two static queries that walk the
    // list.
    std::erase(chains(), this);
}

bool AnnouncementChain::anyAnnouncing() {
    // (The browser build's standard library has no std::ranges::any_of.)
    const auto& all = chains();
    return std::any_of(all.begin(), all.end(),
                       [](const AnnouncementChain* c) { return c->isAnnouncing(); });
}

bool AnnouncementChain::anyRunning() {
    const auto& all = chains();
    return std::any_of(all.begin(), all.end(),
                       [](const AnnouncementChain* c) { return c->isRunning(); });
}

bool AnnouncementChain::start(Entrance entrance) {
    if (anyAnnouncing()) {
        unlock::evaluate(*SaveStore::getInstance());
        return false;
    }
    SaveStore& store = *SaveStore::getInstance();
    unlock::evaluate(store);
    if (!unlock::hasPending(store))
        return false;
    show(entrance);
    return true;
}

void AnnouncementChain::show(Entrance entrance) {
    if (setup_.holdsBackKey)
        closeBackKey();
    announcement_ = UnlockAnnouncement::create();
    if (!announcement_)
        return;
    owner_->addChild(announcement_, setup_.announcementZ);
    announcement_->createView(entrance);
    UnlockAnnouncement* view = announcement_;
    announcement_->setOnClosed([this, view] {
        // Another item waits behind this one (the front entry is still this view's): the
        // screen stays dark through the gap and into the next announcement.
        if (SaveStore::getInstance()->releaseList.size() > 1) {
            view->keepScreenDarkOnClose();
            // The counted reference keeps the closed view alive through the gap, so next() can
            // still pass its darkness on.
            closing_ = view;
        }
        announcement_ = nullptr;
        // Keeps isAnnouncing() true although no view is open, so a start() during the gap does not
        // open a rival one.
        gap_ = true;
        owner_->scheduleOnce([this](float) { next(); }, kGap, "AfterUnlockAnnouncement");
    });
}

void AnnouncementChain::next() {
    gap_ = false;
    SaveStore* store = SaveStore::getInstance();
    // Comes before the pending check, which must see the queue without the entry just shown.
    store->dropAnnounced();
    const mk::RefPtr<UnlockAnnouncement> closing = std::exchange(closing_, nullptr);
    const bool more = unlock::hasPending(*SaveStore::getInstance());
    if (more)
        show(Entrance::Immediate);
    if (closing) {
        // The new view has to exist before it can take the darkness over, hence show() first. If
        // none could be created, the darkness is released instead of staying.
        if (more && announcement_)
            closing->handDarknessTo(announcement_);
        else
            closing->releaseDarkness(kCloseLeft);
    }
    if (more)
        return;
    const bool lever10Missing = store->itemState(savekey::kItemLever10) == ItemState::Missing;
    const bool blocked = prompt_ || (setup_.promptBlocked && setup_.promptBlocked());
    if (lever10Missing && reviewAllowed_ && !blocked) {
        showPrompt();
        return;
    }
    // forbidReview() holds for one run: the flag is restored here, so the next chain may prompt
    // again.
    reviewAllowed_ = true;
    end();
}

void AnnouncementChain::showPrompt() {
    if (setup_.holdsBackKey)
        closeBackKey();
    promptDim_ = view::addDimSprite(owner_, setup_.dimZ, kPromptDarkness, 0.4f);
    prompt_ = ReviewPrompt::create();
    if (!prompt_)
        return;
    owner_->addChild(prompt_, setup_.promptZ);
    prompt_->createText(ReviewPrompt::Kind::Rewarded);
    prompt_->setOnClosed([this] {
        view::fadeOutAndRemove(promptDim_, 0.3f);
        promptDim_ = nullptr;
        // Cleared before end(), so isRunning() is already false for this chain when the owner's
        // callback runs.
        prompt_ = nullptr;
        end();
    });
}

void AnnouncementChain::end() {
    if (setup_.onEnded)
        setup_.onEnded();
}
