// SPDX-License-Identifier: MIT
#pragma once

// Measuring what a player sees in rendered frames: where a node leaves ink (the pixels that
// change when it is hidden) and how well dark text stands out from what surrounds it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/testing/Harness.h"

namespace ink {

// Relative luminance 0..1 of an sRGB pixel.
inline double luminance(const std::uint8_t* p) {
    auto lin = [](std::uint8_t c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(p[0]) + 0.7152 * lin(p[1]) + 0.0722 * lin(p[2]);
}

// The usual contrast ratio between two luminances: 1 (none) to 21 (black on white).
inline double contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive pixel bounds, rows top down
    bool empty() const { return x1 < x0; }
    void add(int x, int y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    bool meets(const Box& o) const {
        return !empty() && !o.empty() && x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1;
    }
};

// A pixel mask the size of a frame.
struct Mask {
    int width = 0, height = 0;
    std::vector<char> on;
    bool at(int x, int y) const { return on[static_cast<size_t>(y) * width + x] != 0; }
    Box box() const {
        Box b;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y))
                    b.add(x, y);
        return b;
    }
    size_t count() const { return static_cast<size_t>(std::count(on.begin(), on.end(), 1)); }
};

inline mk::Image frame(mk::Harness& harness, mk::Renderer& renderer) {
    harness.step();
    return renderer.readPixels();
}

// Pixels whose colour moves by more than `threshold` (sum over RGB) when `node` is hidden.
inline Mask inkOf(mk::Harness& harness, mk::Renderer& renderer, mk::Node* node,
                  int threshold = 60) {
    const mk::Image with = frame(harness, renderer);
    node->setVisible(false);
    const mk::Image without = frame(harness, renderer);
    node->setVisible(true);
    Mask m{with.width, with.height, std::vector<char>(with.rgba.size() / 4, 0)};
    for (int y = 0; y < with.height; ++y)
        for (int x = 0; x < with.width; ++x) {
            const auto* a = with.pixel(x, y);
            const auto* b = without.pixel(x, y);
            const int d = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
            m.on[static_cast<size_t>(y) * with.width + x] = d > threshold;
        }
    return m;
}

// How well a text stands out from what is behind it in the frame drawn now: the solid inside
// of its glyphs (the fifth of its ink that hiding it changes most, not the anti-aliased rims)
// against the middle of the rest of its box, a few pixels clear of the ink. 0 when the text
// leaves no ink.
// `shown` and `hidden` are the same frame with and without the text.
inline double textContrast(const mk::Image& shown, const mk::Image& hidden) {
    const auto change = [&](int x, int y) {
        const auto* a = shown.pixel(x, y);
        const auto* b = hidden.pixel(x, y);
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    };
    Box box;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            if (change(x, y) > 60)
                box.add(x, y);
    if (box.empty())
        return 0;
    std::vector<std::pair<int, double>> ink;  // (change, luminance)
    std::vector<double> surround;
    for (int y = std::max(0, box.y0 - 4); y <= std::min(shown.height - 1, box.y1 + 4); ++y)
        for (int x = std::max(0, box.x0 - 4); x <= std::min(shown.width - 1, box.x1 + 4); ++x) {
            if (change(x, y) > 60) {
                ink.emplace_back(change(x, y), luminance(shown.pixel(x, y)));
                continue;
            }
            bool nearInk = false;
            for (int dy = -2; dy <= 2 && !nearInk; ++dy)
                for (int dx = -2; dx <= 2 && !nearInk; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    nearInk = xx >= 0 && yy >= 0 && xx < shown.width && yy < shown.height &&
                              change(xx, yy) > 60;
                }
            if (!nearInk)
                surround.push_back(luminance(shown.pixel(x, y)));
        }
    if (ink.empty() || surround.empty())
        return 0;
    std::sort(ink.begin(), ink.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::vector<double> solid;
    for (size_t i = 0; i < std::max<size_t>(1, ink.size() / 5); ++i) solid.push_back(ink[i].second);
    std::sort(solid.begin(), solid.end());
    std::sort(surround.begin(), surround.end());
    return contrast(solid[solid.size() / 2], surround[surround.size() / 2]);
}

inline double textContrast(mk::Harness& harness, mk::Renderer& renderer, mk::Node* text) {
    const mk::Image shown = frame(harness, renderer);
    text->setVisible(false);
    const mk::Image hidden = frame(harness, renderer);
    text->setVisible(true);
    return textContrast(shown, hidden);
}

// The name a frame of `what` drawn at w x h pixels is kept under: "prefix-what-WxH.png".
inline std::string shotName(const std::string& prefix, const std::string& what, int w, int h) {
    return prefix + "-" + what + "-" + std::to_string(w) + "x" + std::to_string(h) + ".png";
}

// Keeps a frame as a PNG when MK_SHOTS_DIR is set, to look at what a test measured.
inline void keep(const mk::Image& image, const std::string& name) {
    if (const char* dir = std::getenv("MK_SHOTS_DIR")) {
        std::string png;
        if (mk::mediaServices().encodePng(image, png))
            mk::FileUtils::writeFileAtomically(std::string(dir) + "/" + name, png);
    }
}

}  // namespace ink
