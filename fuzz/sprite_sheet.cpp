// SPDX-License-Identifier: MIT
// Any bytes as a sprite sheet over a picture of its own: load it, then draw every frame it
// gave at four scales with the CPU renderer.
#include <cstdint>
#include <string>

#include "engine/backend/sdl/SoftwareRenderer.h"
#include "engine/base/Ref.h"
#include "engine/io/SpriteFrameCache.h"
#include "engine/io/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "fuzz/FuzzSupport.h"

// Feeds arbitrary bytes to the sprite frame cache as a sheet description and draws the frames that
// come out. A one-time setup registers a generated 64 by 48 picture as Sheet.png, so the inputs
// vary only the plist. Each input goes to the scratch folder, is loaded through the search path
// added at setup, and has its frames removed at the end so they do not carry over.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useGameFolders();
    mk::FileUtils::getInstance().addSearchPath(fuzz::scratchDir().string());
    mk::Image sheet;
    sheet.width = 64;
    sheet.height = 48;
    sheet.rgba.resize(64 * 48 * 4);
    // The cast wraps at 256: byte 37 would be 259 and is stored as 3.
    for (size_t i = 0; i < sheet.rgba.size(); ++i) sheet.rgba[i] = static_cast<uint8_t>(i * 7);
    mk::TextureCache::getInstance().addImage(sheet, "Sheet.png");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static mk::sdl::SoftwareRenderer renderer(48, 64);
    fuzz::writeScratch("Sheet.plist", data, size);
    auto& cache = mk::SpriteFrameCache::getInstance();
    if (cache.addSpriteFramesWithFile("Sheet.plist", "Sheet.png")) {
        // The cache is asked for frames by name, so the same bytes are parsed again to learn the
        // names; a name without a frame is skipped.
        const mk::ValueMap sheet =
            mk::plistFromString(std::string(reinterpret_cast<const char*>(data), size));
        for (const auto& [name, entry] : mk::valueAt(sheet, "frames").asValueMap()) {
            mk::SpriteFrame* frame = cache.getSpriteFrameByName(name);
            if (!frame)
                continue;
            mk::Sprite* sprite = mk::Sprite::createWithSpriteFrame(frame);
            if (!sprite)
                continue;
            for (float scale : {0.25f, 0.5f, 1.0f, 3.0f}) {
                renderer.beginFrame(mk::Size(48, 64), mk::Color4B{0, 0, 0, 255});
                sprite->setScale(scale);
                sprite->setPosition(mk::Vec2(20, 30));
                sprite->visit(renderer, mk::AffineTransform::identity(), mk::Tint{});
                renderer.endFrame();
            }
        }
    }
    cache.removeSpriteFrames();
    mk::AutoreleasePool::drain();
    return 0;
}
