// SPDX-License-Identifier: MIT
#pragma once

// What every fuzz target stands on: a data folder of its own on a memory file system where
// there is one (saves are flushed to disk, and a fuzzer saves a great many times), the built
// asset tree, and the real picture decoder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/backend/sdl/SdlMedia.h"
#include "engine/io/FileUtils.h"
#include "game/app/SearchPaths.h"

namespace fuzz {

inline std::filesystem::path scratchDir() {
    namespace fs = std::filesystem;
    static const fs::path dir = [] {
        std::error_code ec;
        fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path d = base / ("mk-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d, ec);
        return d;
    }();
    // Gone with the process (libFuzzer ends through exit), so runs leave nothing in memory.
    static const bool cleanup = (std::atexit([] {
                                     std::error_code ec;
                                     std::filesystem::remove_all(dir, ec);
                                 }),
                                 true);
    (void)cleanup;
    return dir;
}

// Empties the scratch folder: files set aside or left behind by one input must not pile up
// over millions.
inline void clearScratch() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(scratchDir(), ec))
        std::filesystem::remove_all(e.path(), ec);
}

inline void writeScratch(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream(scratchDir() / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline void useGameFolders() {
    mk::sdl::installMediaServices();
    auto& files = mk::FileUtils::getInstance();
    files.setWritablePath(scratchDir().string());
    files.setResourceRoot(MK_ASSETS_DIR);
    files.setSearchPaths({});
    for (const char* p : kAssetSearchPaths) files.addSearchPath(p);
}

// A finding must stop the run: a plain abort is reported with the input that caused it.
#define FUZZ_CHECK(cond)                                                                        \
    do {                                                                                        \
        if (!(cond)) {                                                                          \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

}  // namespace fuzz
