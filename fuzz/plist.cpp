// SPDX-License-Identifier: MIT
// The property-list reader on any bytes, and the writer as its inverse: what was read, once
// written, must read back to the same document (write, read, write gives the same bytes).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/io/FileUtils.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    int replaced = 0;
    const mk::ValueMap first = mk::plistFromString(bytes, &replaced);
    const std::string written = mk::plistToString(first);
    int again = -1;
    const mk::ValueMap second = mk::plistFromString(written, &again);
    FUZZ_CHECK(again == 0);
    FUZZ_CHECK(second.size() == first.size());
    FUZZ_CHECK(mk::plistToString(second) == written);
    return 0;
}
