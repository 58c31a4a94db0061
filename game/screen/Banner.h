// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

// The parts the banners of the login bonus, the unlock news and the missions share: the band
// across the screen that carries their black texts, the plate that keeps their two white
// headlines clear of whatever the screen shows behind them, and the picture of what a banner
// grants.
namespace view {

// The plate's centre: the headlines settle at y 632 and 600 about x 288; it reaches a little
// higher, over the top of the result's CLEAR.
inline constexpr float kHeadlinePlateY = 622.0f;

// The face of a banner's Japanese texts: the gothic's even strokes keep their ink on a small
// phone, where the mincho's hairlines thin out to grey.
inline constexpr const char* kBannerTextFont = "default.ttf";

// The face of the small white headline above the Latin one: at 18 points it is 11 pixels high
// or less on a small phone, where only a bold gothic's strokes still cover whole pixels.
inline constexpr const char* kBannerHeadlineFont = "Gothic-Bold.ttf";

// The band: 768 x 156 points, anchored at its centre; a white band if its picture is missing.
mk::Sprite* makeBannerBand();

// The headline plate, transparent, at its place in the banner's 576-point column; the banner
// fades it with its headlines.
mk::Sprite* makeHeadlinePlate();

// The picture of an unlock item or a gift ("「オートレバー5」", "「1/8192モード」",
// "「オートターボ x 2000回」"), or an empty name for an item without one.
std::string itemPicture(const std::string& item);

// The item's picture at the band's left end, transparent like the band's texts until the
// banner fades it in with them; null when the item has none.
mk::Sprite* addItemPicture(mk::Sprite* band, const std::string& item);

}  // namespace view
