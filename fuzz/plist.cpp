// SPDX-License-Identifier: MIT
// The property-list reader on any bytes, and the writer as its inverse: what was read, once
// written, must read back to the same document (write, read, write gives the same bytes).
//
// A reading holds many times the bytes it came from, so each text and each document is let go
// as soon as what follows has no more use for it, and the second text is compared by its size
// and hash: a file of three million keys then stays well under the fuzzer's 2 GB
// (docs/FUZZING.md).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "engine/io/FileUtils.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string written;
    size_t entries = 0;
    {
        int replaced = 0;
        const mk::ValueMap first = mk::plistFromString(
            std::string_view(reinterpret_cast<const char*>(data), size), &replaced);
        entries = first.size();
        written = mk::plistToString(first);
    }
    const size_t writtenSize = written.size();
    const size_t writtenHash = std::hash<std::string>{}(written);
    int again = -1;
    const mk::ValueMap second = mk::plistFromStringInPlace(std::move(written), &again);
    FUZZ_CHECK(again == 0);
    FUZZ_CHECK(second.size() == entries);
    const std::string rewritten = mk::plistToString(second);
    FUZZ_CHECK(rewritten.size() == writtenSize);
    FUZZ_CHECK(std::hash<std::string>{}(rewritten) == writtenHash);
    return 0;
}
