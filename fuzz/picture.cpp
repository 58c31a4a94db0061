// SPDX-License-Identifier: MIT
// Any bytes as a picture file: decoded or refused, never more memory than the caps allow; the
// header probe (what a picture loaded on the spot is sized by) agrees with the decode.
#include <cstdint>
#include <string>

#include "engine/backend/sdl/PngDecoder.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    int probedWidth = 0, probedHeight = 0;
    std::string probeProblem;
    const bool probed = mk::sdl::probePng(bytes, probedWidth, probedHeight, probeProblem);
    FUZZ_CHECK(probed || !probeProblem.empty());
    mk::Image image;
    std::string problem;
    if (mk::sdl::decodePng(bytes, image, problem)) {
        FUZZ_CHECK(probed && probedWidth == image.width && probedHeight == image.height);
        FUZZ_CHECK(image.width > 0 && image.height > 0);
        FUZZ_CHECK(image.width <= mk::sdl::kMaxPictureSide &&
                   image.height <= mk::sdl::kMaxPictureSide);
        FUZZ_CHECK(image.rgba.size() == static_cast<size_t>(image.width) * image.height * 4);
    } else {
        FUZZ_CHECK(!problem.empty());
    }
    return 0;
}
