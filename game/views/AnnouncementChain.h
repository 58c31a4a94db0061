// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/base/Ref.h"
#include "game/views/UnlockAnnouncement.h"

namespace mk {
class Node;
class Sprite;
}  // namespace mk

class ReviewPrompt;

// The chain of unlock announcements that the title, the game scene, the game-over view and the
// result view all run: one announcement view per pending item, 0.2 s apart, then the rewarded
// review prompt while its item is still missing. The owner holds one by value, hands it the
// node the views go on, and calls `start` or `show` from its own announcement entry points.
class AnnouncementChain {
public:
    struct Setup {
        int announcementZ = 30;
        int dimZ = 9;
        int promptZ = 10;
        // Scenes close the device's back key while the chain runs; `onEnded` hands it back.
        bool holdsBackKey = false;
        // Something of the owner's keeps the review prompt away (the title's own prompt).
        std::function<bool()> promptBlocked;
        // The chain is over: the last announcement closed without a prompt, or the prompt closed.
        std::function<void()> onEnded;
    };

    AnnouncementChain(mk::Node* owner, Setup setup);
    ~AnnouncementChain();  // out of line: the views are incomplete here
    AnnouncementChain(const AnnouncementChain&) = delete;
    AnnouncementChain& operator=(const AnnouncementChain&) = delete;

    using Entrance = UnlockAnnouncement::Entrance;

    // Runs the unlock rules and opens the first announcement when something is pending. With an
    // announcement already up (or about to follow one that just closed), this chain's or another's,
    // the new items only join the queue: the running chain shows them next, where a second view
    // would show the same front entry twice and drop another item when both closed. True when a
    // view opened.
    bool start(Entrance entrance);
    // Opens the announcement of the front entry.
    void show(Entrance entrance);

    // A post was made from outside: no review prompt at the end of this chain.
    void forbidReview() { reviewAllowed_ = false; }
    bool isReviewAllowed() const { return reviewAllowed_; }

    // Also in the gap between one announcement's close and the next step.
    bool isAnnouncing() const { return announcement_ || gap_; }
    bool isRunning() const { return announcement_ || gap_ || prompt_; }
    // Of every chain alive: the scene's own and those of its views each hold one.
    static bool anyAnnouncing();
    static bool anyRunning();
    UnlockAnnouncement* announcement() const { return announcement_; }
    ReviewPrompt* prompt() const { return prompt_; }

private:
    void next();
    void showPrompt();
    void end();

    mk::Node* owner_;
    Setup setup_;
    UnlockAnnouncement* announcement_ = nullptr;
    ReviewPrompt* prompt_ = nullptr;
    mk::Sprite* promptDim_ = nullptr;
    mk::RefPtr<UnlockAnnouncement> closing_;  // a closed view that keeps the screen dark
    bool reviewAllowed_ = true;
    bool gap_ = false;  // an announcement closed; the next step comes after the gap
};
