// SPDX-License-Identifier: MIT
#include "engine/render/Renderer.h"

#include <cstring>

namespace mk {

// Sets digit images side by side, left to right, into one picture, and holds the single table of
// media services that all callers share.
Image DigitStrip::compose(const std::string& text) const {
    Image out;
    out.width = widthOf(text);
    out.height = digits[0].height;
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    int x = 0;
    for (char c : text) {
        const Image& d = digits[c - '0'];
        const std::size_t rowBytes = static_cast<std::size_t>(d.width) * 4;
        // A zero-width digit has no pixels to point at, so the rowBytes test skips it.
        for (int y = 0; rowBytes > 0 && y < out.height; ++y)
            std::memcpy(out.pixel(x, y), d.pixel(0, y), rowBytes);
        x += d.width;
    }
    return out;
}

MediaServices& mediaServices() {
    static MediaServices services;
    return services;
}

}  // namespace mk
