// SPDX-License-Identifier: MIT
#pragma once

#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TempDir.h"

namespace mk::testing_audio {

inline void putLe(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xff);
}

// A 16-bit PCM WAV of the given length (a quiet square wave so a real device has something to
// mix). extraChunk puts an odd-sized chunk between "fmt " and "data", as some writers do.
inline std::string wavBytes(double seconds, int rate = 8000, int channels = 1,
                            bool extraChunk = false) {
    std::uint32_t frames = std::uint32_t(seconds * rate);
    std::uint32_t dataSize = frames * channels * 2;
    std::string body = "WAVE";
    body += "fmt ";
    putLe(body, 16, 4);
    putLe(body, 1, 2);  // PCM
    putLe(body, channels, 2);
    putLe(body, rate, 4);
    putLe(body, rate * channels * 2, 4);
    putLe(body, channels * 2, 2);
    putLe(body, 16, 2);
    if (extraChunk) {
        body += "LIST";
        putLe(body, 3, 4);
        body += "abc";
        body += '\0';  // pad byte
    }
    body += "data";
    putLe(body, dataSize, 4);
    for (std::uint32_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) putLe(body, (f / 20) % 2 ? 0x0800 : 0xf800, 2);
    std::string out = "RIFF";
    putLe(out, std::uint32_t(body.size()), 4);
    return out + body;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace mk::testing_audio
