// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "engine/base/Color.h"
#include "engine/render/Image.h"

// A picture of one colour, straight (not premultiplied) as a decoded file is.
inline mk::Image solidImage(int w, int h, mk::Color4B c) {
    mk::Image image;
    image.width = w;
    image.height = h;
    image.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = c.r;
        image.rgba[i + 1] = c.g;
        image.rgba[i + 2] = c.b;
        image.rgba[i + 3] = c.a;
    }
    return image;
}
