// SPDX-License-Identifier: MIT
#include "game/screen/GameLanguage.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SpriteFrameCache.h"
#include "engine/io/TextureCache.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "game/text/Text.h"

namespace gamelanguage {
namespace {

std::function<void(const std::string&)>& listener() {
    static std::function<void(const std::string&)> l;
    return l;
}

}  // namespace

std::string saved(const SaveStore* store) {
    const std::string code = store->getString(savekey::kSettingsRecord, savekey::kLanguage);
    return text::has(code) ? code : std::string(text::kDefaultLanguage);
}

void use(const std::string& code) {
    text::setCurrent(code);
    const std::string& now = text::current();
    auto& files = mk::FileUtils::getInstance();
    const std::string folder = now == text::kDefaultLanguage ? "" : "lang/" + now;
    if (files.variantFolder() != folder) {
        files.setVariantFolder(folder);
        // Cached pictures are held by their bare names too: a name must find the new
        // language's file. Pictures on screen keep their own reference.
        mk::SpriteFrameCache::getInstance().removeSpriteFrames();
        mk::TextureCache::getInstance().removeAllTextures();
    }
    // Whatever shows text around the game (the page's lang) follows it.
    mk::Application::setLanguage(now);
    if (listener())
        listener()(now);
}

void choose(SaveStore* store, const std::string& code) {
    if (!text::has(code))
        return;
    store->setString(savekey::kSettingsRecord, savekey::kLanguage, code);
    use(code);
}

std::string next(const std::string& code) {
    const auto& all = text::languages();
    auto it = std::find(all.begin(), all.end(), code);
    if (it == all.end() || ++it == all.end())
        return all.front();
    return *it;
}

void setListener(std::function<void(const std::string&)> l) {
    listener() = std::move(l);
}

}  // namespace gamelanguage
