#pragma once

#include <map>
#include <string>

#include "engine/render/Texture.h"

namespace mk {

// Pictures by file name, decoded once through the media backend and shared by every sprite
// that shows them. A name is resolved through FileUtils' search paths.
class TextureCache {
public:
    static TextureCache& getInstance();

    // Null when the file is missing or cannot be decoded (or no decoder is installed).
    TexturePtr addImage(const std::string& file);
    // Registers pixels under a key (render textures, tests).
    TexturePtr addImage(const Image& image, const std::string& key);
    TexturePtr getTextureForKey(const std::string& file) const;
    void removeTextureForKey(const std::string& file);
    void removeAllTextures();
    std::size_t size() const { return textures_.size(); }

private:
    TextureCache() = default;
    std::map<std::string, TexturePtr> textures_;  // by the name asked for and by full path
};

// Decodes a picture file through the media backend; a failure (and any warning) is told on
// stderr as one line with the file's name. False when the picture cannot be shown. Safe to
// call from worker threads when the backend's decoder is.
bool decodeImageFile(const std::string& bytes, const std::string& name, Image& out);

}  // namespace mk
