// SPDX-License-Identifier: MIT
#include "engine/scene/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/TextureCache.h"
#include "engine/render/Renderer.h"

namespace mk {

namespace {
// Below this a label's strokes are given a second pass (see draw).
constexpr float kThinBelowPixelsPerPoint = 0.9f;
}  // namespace

Label* Label::create() {
    return createNode<Label>();
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    // The fields are set directly, not through the setters, so refresh() runs once for the whole
    // set.
    Label* label = create();
    label->fontFile_ = fontFile;
    label->fontSize_ = fontSize;
    label->dimensions_ = dimensions;
    label->hAlign_ = hAlign;
    label->vAlign_ = vAlign;
    label->text_ = text;
    label->refresh();
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& /*font*/,
                                   float fontSize) {
    return createWithTTF(text, "", fontSize);
}

bool Label::init() {
    anchor_ = {0.5f, 0.5f};
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_)
        return;
    text_ = text;
    refresh();
}

void Label::setFontFile(const std::string& fontFile) {
    fontFile_ = fontFile;
    // This value makes resolvedFont() search again although the search paths have not changed; the
    // strip is dropped too, as it belongs to the old font.
    fontPathGeneration_ = ~std::uint64_t{0};
    stripLooked_ = false;
    refresh();
}

void Label::setFontSize(float size) {
    fontSize_ = size;
    stripLooked_ = false;
    refresh();
}

void Label::setAlignment(TextHAlignment h) {
    setAlignment(h, vAlign_);
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    // The backend gets just the horizontal alignment; draw() reads the vertical one afresh, so
    // changing it keeps the texture.
    bool rerender = h != hAlign_;
    hAlign_ = h;
    vAlign_ = v;
    if (rerender)
        refresh();
}

void Label::setDimensions(float width, float height) {
    dimensions_ = {width, height};
    refresh();
}

Size Label::estimateTextSize(const std::string& text, float fontSize) {
    if (text.empty())
        return {0, 0};
    float widest = 0, line = 0;
    int lines = 1;
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        // The UTF-8 lead byte gives the length, so a character counts once: 0xE4 steps over three
        // bytes and adds one em.
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
        } else {
            // Three- and four-byte sequences are CJK and symbols here: a full em wide.
            line += fontSize * (len >= 3 ? 1.0f : 0.6f);
        }
        i += len;
    }
    widest = std::max(widest, line);
    // For "ab", a newline and "c" at size 10, the lines are 12 and 6 wide, which gives 12 by 24.
    return {widest, fontSize * 1.2f * static_cast<float>(lines)};
}

const std::string& Label::resolvedFont() {
    const auto& files = FileUtils::getInstance();
    if (fontPathGeneration_ != files.lookupGeneration()) {
        fontPath_ = fontFile_.empty() ? std::string() : files.fullPathForFilename(fontFile_);
        // A missing file is passed on by name, so the backend can say which one it missed.
        if (fontPath_.empty())
            fontPath_ = fontFile_;
        fontPathGeneration_ = files.lookupGeneration();
        stripLooked_ = false;
    }
    return fontPath_;
}

bool Label::measureFromStrip(const std::string& font) {
    // Only counters use a strip; other text would make one for nothing.
    if (!DigitStrip::isDigits(text_))
        return false;
    if (!stripLooked_) {
        auto& media = mediaServices();
        strip_ = media.digitStrip ? media.digitStrip(font, fontSize_) : nullptr;
        stripLooked_ = true;
    }
    if (!strip_)
        return false;
    textSize_ = Size(static_cast<float>(strip_->widthOf(text_)),
                     static_cast<float>(strip_->digits[0].height)) *
                strip_->pointsPerPixel;
    fromStrip_ = true;
    textStale_ = true;
    return true;
}

void Label::refresh() {
    texture_.reset();
    textStale_ = false;
    fromStrip_ = false;
    auto& media = mediaServices();
    bool measured = false;
    // A font still on its way: laid out at the estimate until it comes (see draw).
    awaitingFont_ = media.renderText && !text_.empty() && media.fontArriving &&
                    media.fontArriving(resolvedFont());
    if (media.renderText && !text_.empty() && !awaitingFont_) {
        const std::string& font = resolvedFont();
        if (measureFromStrip(font)) {
            measured = true;
        } else if (media.measureText) {
            // Rendered when first drawn; text that cannot be rendered keeps the estimate.
            measured =
                media.measureText(text_, font, fontSize_, static_cast<int>(hAlign_), textSize_);
            textStale_ = measured;
        } else {
            texture_ = media.renderText(text_, font, fontSize_, static_cast<int>(hAlign_));
        }
    }
    if (!measured)
        textSize_ = texture_ ? texture_->contentSize() : estimateTextSize(text_, fontSize_);
    Size size = textSize_;
    if (dimensions_.width > 0)
        size.width = dimensions_.width;
    if (dimensions_.height > 0)
        size.height = dimensions_.height;
    setContentSize(size);
}

void Label::describe(ValueMap& out) const {
    out["text"] = text_;
}

const TexturePtr& Label::getTextTexture() const {
    if (textStale_) {
        if (fromStrip_) {
            texture_ = std::make_shared<Texture>(strip_->compose(text_), std::string{},
                                                 strip_->pointsPerPixel);
        } else if (auto& render = mediaServices().renderText) {
            texture_ = render(text_, fontPath_, fontSize_, static_cast<int>(hAlign_));
        }
        // Cleared even when rendering gave nothing, so text that fails is not tried again each
        // frame, but after the next refresh().
        textStale_ = false;
    }
    return texture_;
}

void Label::draw(Renderer& renderer, const AffineTransform& toWorld, Color4B color) {
    if (color.a == 0)
        return;
    if (awaitingFont_) {
        // The scene waits for the font as for a picture on its way.
        const auto& arriving = mediaServices().fontArriving;
        TextureCache::getInstance().noteAwaitedDrawn();
        if (arriving && arriving(fontPath_))
            return;
        // Here now, the text is measured in it. This frame was laid out for the estimate: the
        // next one, asked for now, shows it.
        refresh();
        Director::getInstance()->performFunctionInMainThread([] {});
        return;
    }
    if (!getTextTexture())
        return;
    Color4B c(static_cast<std::uint8_t>(color.r * textColor_.r / 255),
              static_cast<std::uint8_t>(color.g * textColor_.g / 255),
              static_cast<std::uint8_t>(color.b * textColor_.b / 255),
              static_cast<std::uint8_t>(color.a * textColor_.a / 255));
    float x = 0, y = 0;
    float freeW = contentSize_.width - textSize_.width;
    float freeH = contentSize_.height - textSize_.height;
    if (hAlign_ == TextHAlignment::Center)
        x = freeW / 2;
    if (hAlign_ == TextHAlignment::Right)
        x = freeW;
    if (vAlign_ == TextVAlignment::Top)
        y = freeH;
    if (vAlign_ == TextVAlignment::Center)
        y = freeH / 2;
    Rect src(0, 0, static_cast<float>(texture_->pixelWidth()),
             static_cast<float>(texture_->pixelHeight()));
    renderer.drawQuad(texture_.get(), src, Rect(x, y, textSize_.width, textSize_.height), toWorld,
                      c);
    // Text is rasterised at two pixels a point. Drawn at less than a pixel a point, as on
    // phones, its thin strokes no longer cover whole pixels and turn grey: there it is drawn a
    // second time half a screen pixel to the right, which gives the strokes back their ink.
    // The second pass follows the square of the opacity, so that a fading text stays faint.
    const float pixelsPerPoint =
        Director::getInstance()->getContentScale() * std::hypot(toWorld.a, toWorld.b);
    if (pixelsPerPoint > 0 && pixelsPerPoint < kThinBelowPixelsPerPoint) {
        Color4B second = c;
        second.a = static_cast<std::uint8_t>(c.a * c.a / 255);
        if (second.a > 0)
            renderer.drawQuad(texture_.get(), src,
                              Rect(x + 0.5f / pixelsPerPoint, y, textSize_.width, textSize_.height),
                              toWorld, second);
    }
}

}  // namespace mk
