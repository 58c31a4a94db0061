// SPDX-License-Identifier: MIT
#include "game/screen/Banner.h"

#include "engine/base/Geometry.h"

namespace view {

namespace {

bool contains(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

}  // namespace

// The fallback has a fixed 768 x 156 size, so code that measures the band, as addItemPicture does,
// still has a height to centre on.
mk::Sprite* makeBannerBand() {
    mk::Sprite* band = mk::Sprite::create("Banner_Band.png");
    if (!band) {
        band = mk::Sprite::create();
        band->setTextureRect(mk::Rect(0, 0, 768, 156));
        band->setColor(mk::Color3B::white());
    }
    band->setAnchorPoint(mk::Vec2(0.5f, 0.5f));
    return band;
}

mk::Sprite* makeHeadlinePlate() {
    mk::Sprite* plate = mk::Sprite::create("Banner_Headline.png");
    // An empty sprite stands in for a missing picture, so the caller still gets a node it can add
    // and fade.
    if (!plate)
        plate = mk::Sprite::create();
    plate->setScale(0.5f);
    plate->setPosition(288, kHeadlinePlateY);
    plate->setOpacity(0);
    return plate;
}

std::string itemPicture(const std::string& item) {
    // The first match wins, and brackets or amounts around the word don't matter: "「オートターボ x
    // 2000回」" gives Item_Turbo.png.
    if (contains(item, "オートターボ"))
        return "Item_Turbo.png";
    if (contains(item, "オートレバー"))
        return "Item_Lever.png";
    if (contains(item, "モード"))
        return "Item_Mode.png";
    return "";
}

mk::Sprite* addItemPicture(mk::Sprite* band, const std::string& item) {
    const std::string file = itemPicture(item);
    // An item without a picture and a file that fails to load both end as null, so callers must
    // check before fading it.
    mk::Sprite* picture = file.empty() ? nullptr : mk::Sprite::create(file);
    if (!picture)
        return nullptr;
    // Inside the 576-point column (band x 96 to 672) with a margin, left of the centred texts.
    picture->setScale(0.5f);
    // x 146 is 50 points inside the column's left edge at 96; a 156-point band gives y 78.
    picture->setPosition(146, band->getContentSize().height / 2);
    picture->setOpacity(0);
    band->addChild(picture, 2, "ItemPicture");
    return picture;
}

}  // namespace view
