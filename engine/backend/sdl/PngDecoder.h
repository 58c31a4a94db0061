// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

#include "engine/render/Image.h"

namespace mk::sdl {

// The largest picture the game accepts. The biggest it ships is the help sheet at about
// 2300 x 2100; anything past these is damage or an attack on memory, refused before a byte of
// pixels is allocated.
inline constexpr int kMaxPictureSide = 8192;
inline constexpr std::size_t kMaxPicturePixels = std::size_t{1} << 24;  // 64 MB as RGBA

// Decodes a PNG file's bytes to RGBA. The game ships PNG only, so nothing else is tried: the
// signature, the header's size and every chunk's length are checked before decoding. On
// failure `problem` says why in a few words ("not a PNG file", "12000 x 12000 pixels, more
// than ..."); on success it may hold the decoder's warnings, "" otherwise. Safe to call from
// several threads at once: every call has its own decoder state.
bool decodePng(const std::string& bytes, Image& out, std::string& problem);
// The same checks and the header alone: the size decodePng will give, without the pixels.
// A picture that passes may still fail to decode (its pixel data damaged).
bool probePng(const std::string& bytes, int& width, int& height, std::string& problem);
// RGBA pixels to a PNG file's bytes (straight alpha, 8 bits a channel). Pictures the game
// writes are screenshots to share or compare: zlib's fastest level, a quarter to a fifth of
// the time of the default one for files a fifth to a third larger. False on an empty or short
// image.
bool encodePng(const Image& image, std::string& out);

}  // namespace mk::sdl
