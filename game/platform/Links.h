// SPDX-License-Identifier: MIT
#pragma once

// Every link the game opens or sends, in one place. Each value is a build setting: configure
// with -DMK_LINK_<NAME>=... (see game/platform/Links.cmake) to override the default below.

#include <string>

#include "game/text/Text.h"

#ifndef MK_LINK_STORE_PAGE
#define MK_LINK_STORE_PAGE "https://apps.movrik.example/kota"
#endif
#ifndef MK_LINK_WEB_PAGE
#define MK_LINK_WEB_PAGE "https://www.movrik.example/kota/"
#endif
#ifndef MK_LINK_OTHER_APPS
#define MK_LINK_OTHER_APPS "https://apps.movrik.example/developer/movrik"
#endif
#ifndef MK_LINK_MAKER_SOCIAL_1
#define MK_LINK_MAKER_SOCIAL_1 "https://social.movrik.example/movrik_games"
#endif
#ifndef MK_LINK_MAKER_SOCIAL_2
#define MK_LINK_MAKER_SOCIAL_2 "https://social.movrik.example/movrik_kota"
#endif
#ifndef MK_LINK_PROMO_APP_0
#define MK_LINK_PROMO_APP_0 "https://apps.movrik.example/slot-7"
#endif
#ifndef MK_LINK_PROMO_APP_1
#define MK_LINK_PROMO_APP_1 "https://apps.movrik.example/bar-rush"
#endif
#ifndef MK_LINK_PROMO_APP_2
#define MK_LINK_PROMO_APP_2 "https://apps.movrik.example/club"
#endif
#ifndef MK_LINK_PROMO_APP_3
#define MK_LINK_PROMO_APP_3 MK_LINK_OTHER_APPS
#endif
#ifndef MK_LINK_REVIEW_PAGE
#define MK_LINK_REVIEW_PAGE MK_LINK_STORE_PAGE
#endif
#ifndef MK_LINK_SHARE_COMPOSER
#define MK_LINK_SHARE_COMPOSER "https://twitter.com/intent/tweet?text="
#endif

namespace Links {

// The app's own page in the store: the share message's download link and the review prompt.
inline constexpr const char* kStorePage = MK_LINK_STORE_PAGE;
// Where the review prompt's YES leads: the store page, except in a browser, where the game has
// no store page and asks for a word on its own web page instead.
inline constexpr const char* kReviewPage = MK_LINK_REVIEW_PAGE;
// The title dock's web page button.
inline constexpr const char* kWebPage = MK_LINK_WEB_PAGE;
// The title dock's other-apps button: the maker's page in the store.
inline constexpr const char* kOtherApps = MK_LINK_OTHER_APPS;
// The help pages' two link areas (tags 35 and 36).
inline constexpr const char* kMakerSocial1 = MK_LINK_MAKER_SOCIAL_1;
inline constexpr const char* kMakerSocial2 = MK_LINK_MAKER_SOCIAL_2;

// The other-apps panel: icon i (tag 1000 + i) opens kPromoApps[i]. The last one is the
// maker's developer page.
inline constexpr int kPromoAppCount = 4;
inline constexpr const char* kPromoApps[kPromoAppCount] = {
    MK_LINK_PROMO_APP_0, MK_LINK_PROMO_APP_1, MK_LINK_PROMO_APP_2, MK_LINK_PROMO_APP_3};
inline constexpr const char* kPromoIcons[kPromoAppCount] = {"Icon_App_01.png", "Icon_App_02.png",
                                                            "Icon_App_03.png", "Icon_App_04.png"};

// The desktop share post opens this with the URL-encoded message appended.
inline constexpr const char* kShareComposer = MK_LINK_SHARE_COMPOSER;

// The message that the title and the result view post with their screenshot.
inline std::string shareMessage() {
    return text::tr("share.message", {kStorePage});
}

}  // namespace Links
