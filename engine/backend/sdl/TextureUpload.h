// SPDX-License-Identifier: MIT
#pragma once

namespace mk::sdl {

// What the backend's renderers attach to a texture (Texture::setBackendData): each renderer
// derives its own kind and recognises it by dynamic_cast, so a texture drawn by the window's
// renderer and then by the software one for a screenshot is never misread.
struct TextureUpload {
    virtual ~TextureUpload() = default;
    static void release(void* data) { delete static_cast<TextureUpload*>(data); }
};

}  // namespace mk::sdl
