// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace mk {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

// Text in a TrueType font. The text is measured when it changes and rendered by the media
// backend only when drawn, so a label that changes many times a frame, or that only frames
// nobody draws show, costs no rendering; counters (text of digits only, in a font with a digit
// strip) are measured from the strip and put together from it. Without a backend the size is
// estimated from the text and font size, so layout and tests behave the same on any machine.
class Label : public Node {
public:
    static Label* create();
    // `fontFile` is found through the search paths; `dimensions` of zero size let the label
    // take the text's own size.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile,
                                float fontSize, const Size& dimensions = Size(),
                                TextHAlignment hAlign = TextHAlignment::Left,
                                TextVAlignment vAlign = TextVAlignment::Top);
    // A default font at the given size.
    static Label* createWithSystemFont(const std::string& text, const std::string& font,
                                       float fontSize);

    bool init() override;
    std::string typeName() const override { return "Label"; }
    void describe(ValueMap& out) const override;
    void draw(Renderer& renderer, const AffineTransform& toWorld, Color4B color) override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontFile(const std::string& fontFile);
    const std::string& getFontFile() const { return fontFile_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    // The glyph colour, multiplied with the node colour and opacity when drawn.
    void setTextColor(const Color4B& color) { textColor_ = color; }
    const Color4B& getTextColor() const { return textColor_; }
    void setAlignment(TextHAlignment h);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, vAlign_); }
    void setVerticalAlignment(TextVAlignment v) { setAlignment(hAlign_, v); }
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }

    // The size of the text alone (without dimensions).
    const Size& getTextSize() const { return textSize_; }
    const TexturePtr& getTextTexture() const;

    // Estimated size of text without a media backend: 0.6 em per character of a line (a
    // CJK character 1 em), 1.2 em per line.
    static Size estimateTextSize(const std::string& text, float fontSize);

private:
    void refresh();
    // A counter measured from its font's digit strip (looked up once per font and size);
    // false for other text, or where the font has no strip.
    bool measureFromStrip(const std::string& font);
    const std::string& resolvedFont();

    std::string text_;
    std::string fontFile_;
    float fontSize_ = 12;
    Color4B textColor_{255, 255, 255, 255};
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    Size dimensions_;
    mutable TexturePtr texture_;
    Size textSize_;
    // The font file as found through the search paths, kept until they change.
    std::string fontPath_;
    std::uint64_t fontPathGeneration_ = ~std::uint64_t{0};
    // The strip of the current font and size, looked up once per font and size.
    DigitStripPtr strip_;
    bool stripLooked_ = false;
    // The texture is made (from the strip, or rendered) when it is next needed.
    mutable bool textStale_ = false;
    bool fromStrip_ = false;
    // Its font is still on its way: it draws nothing, and the scene waits (see draw).
    bool awaitingFont_ = false;
};

}  // namespace mk
