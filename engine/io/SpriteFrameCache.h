// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "engine/render/SpriteFrame.h"

namespace mk {

// Named frames of sprite sheets. A sheet is a property list with a "frames" dictionary whose
// entries give "frame" (or "textureRect") as "{{x,y},{w,h}}" in pixels of the sheet's texture.
class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();

    // The texture defaults to the plist's name with ".png" (or the metadata's textureFileName).
    // False when the sheet or its texture cannot be read.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile = "");
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when unknown.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

private:
    SpriteFrameCache() = default;
    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    std::map<std::string, bool> loadedSheets_;
};

// Parses "{{x,y},{w,h}}" (and "{x,y}" as a rectangle of zero size); false when malformed.
bool parseRectString(const std::string& text, Rect& out);

}  // namespace mk
