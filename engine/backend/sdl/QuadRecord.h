// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace mk::sdl {

// A quad as a frame asked for it, by what it shows: the texture's serial (0 for a colour fill),
// its source, place and tint. A frame whose quads all equal those of the frame on the screen
// shows the same pixels, so a renderer may keep that frame instead of drawing it again.
struct QuadRecord {
    std::uint64_t serial = 0;
    Rect src, dest;
    AffineTransform toWorld;
    Color4B color;
    bool operator==(const QuadRecord& o) const {
        return serial == o.serial && src == o.src && dest == o.dest && toWorld == o.toWorld &&
               color == o.color;
    }
};

}  // namespace mk::sdl
