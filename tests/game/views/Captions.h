// SPDX-License-Identifier: MIT
#pragma once

// Captions painted into pictures, measured as a player sees them. The asset build paints every
// picture once more for each of its captions with that caption left out (MK_CAPTIONS_DIR, with
// a list of the captions and their sizes): shown against left out, as a label is shown against
// hidden, tells which pixels of the frame are the caption's.
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/text/Text.h"
#include "tests/game/views/Ink.h"

namespace captions {

struct Caption {
    int index = 0;
    float size = 0;  // font size in the picture's pixels
    std::string text;
};

// (language, picture file name) -> the captions painted into it.
inline const std::map<std::pair<std::string, std::string>, std::vector<Caption>>& table() {
    static const auto rows = [] {
        std::map<std::pair<std::string, std::string>, std::vector<Caption>> out;
        std::ifstream in(std::string(MK_CAPTIONS_DIR) + "/captions.tsv");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::vector<std::string> cols;
            std::stringstream ss(line);
            for (std::string col; std::getline(ss, col, '\t');) cols.push_back(col);
            if (cols.size() < 6)
                continue;
            out[{cols[0], cols[1]}].push_back({std::stoi(cols[2]), std::stof(cols[4]), cols[5]});
        }
        return out;
    }();
    return rows;
}

struct Measure {
    std::string picture, text;
    float pixels = 0;     // font size on the screen, in its pixels
    double contrast = 0;  // against what is around it in the frame
};

inline std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Every caption painted into a picture below `root` (itself included) that shows in the frame
// drawn now. A caption whose pixels do not change the frame at all is covered or off the
// screen and is not measured; one that changes it too little to read measures low.
inline std::vector<Measure> measure(mk::Renderer& renderer, mk::Node* root) {
    std::vector<Measure> out;
    const float contentScale = mk::Director::getInstance()->getContentScale();
    std::function<void(mk::Node*)> visit = [&](mk::Node* n) {
        auto* sprite = dynamic_cast<mk::Sprite*>(n);
        auto* button = dynamic_cast<mk::Button*>(n);
        mk::TexturePtr texture;
        if (sprite && !sprite->getSpriteFrame())
            texture = sprite->getTexture();
        else if (button && button->isEnabled() && button->getNormalFrame())
            texture = button->getNormalFrame()->getTexture();
        const auto found = texture && n->isVisibleOnScreen() && n->getDisplayedOpacity() > 0
                               ? table().find({text::current(), baseName(texture->path())})
                               : table().end();
        if (found != table().end()) {
            const std::string picture = found->first.second;
            const std::string stem = picture.substr(0, picture.size() - 4);
            const mk::AffineTransform t = n->getNodeToWorldTransform();
            const float scale = std::min(std::hypot(t.a, t.b), std::hypot(t.c, t.d)) *
                                texture->pointsPerPixel() * contentScale;
            // Drawn again without advancing time: a screen that moves (the result's bubbles)
            // would otherwise change between the two frames by more than the caption.
            const auto still = [&] {
                mk::Director::getInstance()->drawScene();
                return renderer.readPixels();
            };
            const mk::Image shown = still();
            for (const Caption& c : found->second) {
                const std::string without = std::string(MK_CAPTIONS_DIR) + "/" + text::current() +
                                            "/" + stem + "." + std::to_string(c.index) + ".png";
                mk::Image left;
                if (sprite) {
                    const mk::Rect rect = sprite->getTextureRect();
                    sprite->setTexture(without);
                    sprite->setTextureRect(rect);
                    left = still();
                    sprite->setTexture(texture);
                    sprite->setTextureRect(rect);
                } else {
                    const std::string name = button->getNormalImageName();
                    button->loadTextureNormal(without);
                    left = still();
                    button->loadTextureNormal(name);
                }
                if (left.rgba == shown.rgba)
                    continue;
                out.push_back({picture, c.text, c.size * scale, ink::textContrast(shown, left)});
            }
        }
        for (mk::Node* child : n->getChildren()) visit(child);
    };
    visit(root);
    return out;
}

}  // namespace captions
