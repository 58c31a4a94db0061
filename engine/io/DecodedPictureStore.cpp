// SPDX-License-Identifier: MIT
#include "engine/io/DecodedPictureStore.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace mk {

namespace {

namespace fs = std::filesystem;

std::mutex folderMutex;
std::string folderPath;

// The last byte is the layout's version: an entry of another layout is simply not used.
constexpr char kMagic[8] = {'M', 'K', 'P', 'I', 'X', 0, 0, 1};
// No picture the game accepts is bigger (the decoder refuses more), so a header that claims
// more is damage, refused before any memory is taken for it.
constexpr std::uint32_t kMostSide = 16384;
constexpr std::uint64_t kMostPixels = std::uint64_t{1} << 26;

struct Header {
    char magic[8];
    std::uint64_t sourceSize;
    std::int64_t sourceTime;  // the file's time stamp, in its clock's ticks
    std::uint32_t width, height;
    std::uint64_t checksum;  // of the pixels
    std::uint64_t pathLength;
};

// Four independent lanes, so that it runs at about the speed of reading the pixels.
std::uint64_t checksumOf(const std::uint8_t* p, std::size_t n) {
    std::uint64_t h[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                          0x27D4EB2F165667C5ull};
    constexpr std::uint64_t k = 0x9FB21C651E98DF25ull;
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (int l = 0; l < 4; ++l) {
            std::uint64_t w;
            std::memcpy(&w, p + i + 8 * l, 8);
            h[l] = (h[l] ^ w) * k;
            h[l] ^= h[l] >> 29;
        }
    std::uint64_t all = n;
    for (; i < n; ++i) all = (all ^ p[i]) * k;
    for (std::uint64_t lane : h) all = ((all ^ lane) * k) ^ (all >> 31);
    return all;
}

bool sourceStamp(const std::string& path, std::uint64_t& size, std::int64_t& time) {
    std::error_code e1, e2;
    const auto s = fs::file_size(path, e1);
    const auto t = fs::last_write_time(path, e2);
    if (e1 || e2)
        return false;
    size = s;
    time = static_cast<std::int64_t>(t.time_since_epoch().count());
    return true;
}

struct File {
    std::FILE* f = nullptr;
    explicit File(std::FILE* file) : f(file) {}
    ~File() {
        if (f)
            std::fclose(f);
    }
};

}  // namespace

void DecodedPictureStore::setFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(folderMutex);
    folderPath = folder;
}

std::string DecodedPictureStore::folder() {
    std::lock_guard<std::mutex> lock(folderMutex);
    return folderPath;
}

std::string DecodedPictureStore::entryFor(const std::string& path) {
    const std::string dir = folder();
    if (dir.empty())
        return {};
    std::uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a of the full path
    for (unsigned char c : path) h = (h ^ c) * 0x100000001B3ull;
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.pix", static_cast<unsigned long long>(h));
    return (fs::path(dir) / name).string();
}

bool DecodedPictureStore::load(const std::string& path, Image& out) {
    const std::string entry = entryFor(path);
    std::uint64_t size = 0;
    std::int64_t time = 0;
    if (entry.empty() || !sourceStamp(path, size, time))
        return false;
    File file(std::fopen(entry.c_str(), "rb"));
    if (!file.f)
        return false;
    Header h{};
    if (std::fread(&h, sizeof h, 1, file.f) != 1 || std::memcmp(h.magic, kMagic, 8) != 0 ||
        h.sourceSize != size || h.sourceTime != time || h.width == 0 || h.height == 0 ||
        h.width > kMostSide || h.height > kMostSide ||
        std::uint64_t{h.width} * h.height > kMostPixels || h.pathLength != path.size())
        return false;
    // The entry's name is a hash of the path; the path itself tells two pictures apart.
    std::string stored(path.size(), '\0');
    if (!stored.empty() && std::fread(stored.data(), stored.size(), 1, file.f) != 1)
        return false;
    if (stored != path)
        return false;
    Image image;
    image.width = static_cast<int>(h.width);
    image.height = static_cast<int>(h.height);
    image.rgba.resize(static_cast<std::size_t>(h.width) * h.height * 4);
    if (std::fread(image.rgba.data(), image.rgba.size(), 1, file.f) != 1 ||
        std::fgetc(file.f) != EOF || checksumOf(image.rgba.data(), image.rgba.size()) != h.checksum)
        return false;
    out = std::move(image);
    return true;
}

void DecodedPictureStore::store(const std::string& path, const Image& image) {
    const std::string entry = entryFor(path);
    std::uint64_t size = 0;
    std::int64_t time = 0;
    if (entry.empty() || image.empty() ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4 ||
        !sourceStamp(path, size, time))
        return;
    std::error_code ec;
    fs::create_directories(fs::path(entry).parent_path(), ec);
    // A name of its own for every writer, renamed over the entry once whole: a reader sees the
    // old entry or the new one, never a part.
    static std::atomic<unsigned> written{0};
    const std::string temporary =
        entry + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(written.fetch_add(1));
    Header h{};
    std::memcpy(h.magic, kMagic, 8);
    h.sourceSize = size;
    h.sourceTime = time;
    h.width = static_cast<std::uint32_t>(image.width);
    h.height = static_cast<std::uint32_t>(image.height);
    h.checksum = checksumOf(image.rgba.data(), image.rgba.size());
    h.pathLength = path.size();
    bool ok = false;
    {
        File file(std::fopen(temporary.c_str(), "wb"));
        ok = file.f && std::fwrite(&h, sizeof h, 1, file.f) == 1 &&
             std::fwrite(path.data(), path.size(), 1, file.f) == 1 &&
             std::fwrite(image.rgba.data(), image.rgba.size(), 1, file.f) == 1 &&
             std::fflush(file.f) == 0;
        if (file.f && std::fclose(file.f) != 0)
            ok = false;
        file.f = nullptr;
    }
    if (!ok || std::rename(temporary.c_str(), entry.c_str()) != 0)
        std::remove(temporary.c_str());
}

}  // namespace mk
