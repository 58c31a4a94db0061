// SPDX-License-Identifier: MIT
#include "engine/io/SpriteFrameCache.h"

#include <cmath>
#include <cstdio>

#include "engine/base/AppSetup.h"
#include "engine/io/FileUtils.h"
#include "engine/io/TextureCache.h"

namespace mk {

// Turns sprite sheets into named frames held in one process-wide cache. Loading a sheet reads its
// property list, settles which picture it belongs to, gets that picture from TextureCache, then
// checks each rectangle against the picture's size before storing the frame. All sheets share one
// set of frame names, and a second map remembers which sheets were loaded, so a repeated load
// costs only a lookup.
SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache cache;
    return cache;
}

bool parseRectString(const std::string& text, Rect& out) {
    float x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(text.c_str(), " { { %f , %f } , { %f , %f } }", &x, &y, &w, &h) == 4) {
        out = Rect(x, y, w, h);
        return true;
    }
    // "{5,6}" stops the pattern above at its second brace with nothing read, so it is tried here
    // and gives a rectangle at 5,6 of zero size. When both patterns fail, out is left untouched.
    if (std::sscanf(text.c_str(), " { %f , %f }", &x, &y) == 2) {
        out = Rect(x, y, 0, 0);
        return true;
    }
    return false;
}

namespace {

// A frame must be a real rectangle of its picture: a damaged sheet's huge, negative, infinite
// or NaN numbers would otherwise reach the renderers' float-to-pixel conversions.
bool insidePicture(const Rect& r, const Texture& texture) {
    const float x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h))
        return false;
    const float slack = 0.5f;  // sheets written with rounded numbers
    // On a picture 100 pixels wide, x 90.4 with width 10 ends at 100.4 and passes; width 11 ends
    // at 101.4 and fails.
    return x >= -slack && y >= -slack && w >= 0 && h >= 0 &&
           x + w <= static_cast<float>(texture.pixelWidth()) + slack &&
           y + h <= static_cast<float>(texture.pixelHeight()) + slack;
}

}  // namespace

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                               const std::string& textureFile) {
    // Keyed by the name as given, not the resolved path; a repeated call ignores textureFile.
    if (loadedSheets_.count(plist))
        return true;
    FileUtils& files = FileUtils::getInstance();
    std::string path = files.fullPathForFilename(plist);
    if (path.empty())
        return false;
    ValueMap sheet = files.getValueMapFromFile(path);
    const ValueMap& frames = valueAt(sheet, "frames").asValueMap();
    if (frames.empty())
        return false;

    // The caller's name wins, then the two metadata names, then the sheet's own name.
    std::string texName = textureFile;
    if (texName.empty()) {
        const ValueMap& meta = valueAt(sheet, "metadata").asValueMap();
        texName = stringAt(meta, "textureFileName");
        if (texName.empty())
            texName = stringAt(meta, "realTextureFileName");
    }
    if (texName.empty()) {
        // "ui/hero.plist" gives "ui/hero.png"; having a slash, that name skips the search beside
        // the sheet.
        auto dot = plist.find_last_of('.');
        texName = (dot == std::string::npos ? plist : plist.substr(0, dot)) + ".png";
    }
    // A sheet names its picture relative to itself; look beside the sheet first.
    TexturePtr texture;
    auto slash = path.find_last_of('/');
    if (texName.find('/') == std::string::npos && slash != std::string::npos) {
        std::string beside = path.substr(0, slash + 1) + texName;
        if (files.isFileExist(beside))
            texture = TextureCache::getInstance().addImage(beside);
    }
    if (!texture)
        texture = TextureCache::getInstance().addImage(texName);
    // The sheet is not marked as loaded yet, so a later call tries again.
    if (!texture)
        return false;

    for (const auto& [name, value] : frames) {
        const ValueMap& entry = value.asValueMap();
        std::string rectText = stringAt(entry, "frame");
        if (rectText.empty())
            rectText = stringAt(entry, "textureRect");
        Rect r;
        if (rectText.empty() || !parseRectString(rectText, r)) {
            // The oldest sheets list the rectangle as numbers.
            if (!entry.count("width"))
                continue;
            r = Rect(floatAt(entry, "x"), floatAt(entry, "y"), floatAt(entry, "width"),
                     floatAt(entry, "height"));
        }
        if (!insidePicture(r, *texture)) {
            std::fprintf(stderr,
                         "%s: sprite sheet %s: frame '%s' is not inside its %dx%d picture; left "
                         "out\n",
                         appSetup().program.c_str(), path.c_str(), name.c_str(),
                         texture->pixelWidth(), texture->pixelHeight());
            // A bad frame costs only itself; the rest of the sheet still loads.
            continue;
        }
        addSpriteFrame(SpriteFrame::create(texture, r, name), name);
    }
    loadedSheets_[plist] = true;
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame)
        return;
    // A name already present is replaced, so of two sheets sharing a frame name the later one
    // wins.
    frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

// The sheet stays marked as loaded, so adding it again does not bring the frame back.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end())
        return;
    frames_.erase(it);
}

// Both maps go together: a mark left behind would make the next load return true without adding
// any frames.
void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    loadedSheets_.clear();
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return loadedSheets_.count(plist) != 0;
}

}  // namespace mk
