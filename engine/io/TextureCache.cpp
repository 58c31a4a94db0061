#include "engine/io/TextureCache.h"

#include <cstdio>

#include "engine/base/AppSetup.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"

namespace mk {

bool decodeImageFile(const std::string& bytes, const std::string& name, Image& out) {
    auto& decode = mediaServices().decodeImage;
    if (!decode)
        return false;
    std::string problem;
    bool ok = !bytes.empty() && decode(bytes, out, problem) && !out.empty();
    if (!ok && problem.empty())
        problem = bytes.empty() ? "empty or unreadable file" : "cannot be decoded";
    if (!problem.empty())
        std::fprintf(stderr, "%s: picture %s: %s%s\n", appSetup().program.c_str(), name.c_str(),
                     problem.c_str(), ok ? "" : "; shown as missing");
    return ok;
}

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

TexturePtr TextureCache::addImage(const std::string& file) {
    if (file.empty())
        return nullptr;
    if (auto it = textures_.find(file); it != textures_.end())
        return it->second;
    std::string path = FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty())
        return nullptr;
    if (auto it = textures_.find(path); it != textures_.end()) {
        textures_[file] = it->second;
        return it->second;
    }
    Image image;
    if (!decodeImageFile(FileUtils::getInstance().getDataFromFile(path), path, image))
        return nullptr;
    auto texture = std::make_shared<Texture>(std::move(image), path);
    textures_[path] = texture;
    textures_[file] = texture;
    return texture;
}

TexturePtr TextureCache::addImage(const Image& image, const std::string& key) {
    if (image.empty())
        return nullptr;
    auto texture = std::make_shared<Texture>(image, key);
    textures_[key] = texture;
    return texture;
}

TexturePtr TextureCache::getTextureForKey(const std::string& file) const {
    auto it = textures_.find(file);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& file) {
    TexturePtr t = getTextureForKey(file);
    if (!t)
        return;
    for (auto it = textures_.begin(); it != textures_.end();)
        it = it->second == t ? textures_.erase(it) : std::next(it);
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

}  // namespace mk
