// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mk {

// Decoded pixels, 8-bit RGBA, straight (not premultiplied) alpha, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const std::uint8_t* pixel(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
};

// Turns premultiplied RGBA bytes (what renderers draw into) back into straight alpha, rounding
// to the nearest; a fully transparent pixel becomes transparent black.
inline void unpremultiply(std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 255)
            continue;
        if (a == 0) {
            rgba[i] = rgba[i + 1] = rgba[i + 2] = 0;
            continue;
        }
        for (std::size_t k = 0; k < 3; ++k) {
            const unsigned v = (rgba[i + k] * 255u + a / 2) / a;
            rgba[i + k] = static_cast<std::uint8_t>(v < 255u ? v : 255u);
        }
    }
}

}  // namespace mk
