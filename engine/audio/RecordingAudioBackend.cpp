// SPDX-License-Identifier: MIT
#include "engine/audio/RecordingAudioBackend.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace mk {

namespace {

// Imitates playback without sound: each voice is a position that advance moves along by game time,
// and reaching the end is reported through AudioEngine::postFinished. Lengths come from the WAV
// header by way of load, which caches them by path. play copies the length into the voice, so a
// voice already running does not depend on the cache.
std::uint32_t readLe32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

}  // namespace

double RecordingAudioBackend::wavLength(const std::string& fullPath) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in)
        return -1;
    unsigned char header[12];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return -1;
    // Bytes 4 to 7, between the two tags, hold a size that is not needed here.
    if (std::string(reinterpret_cast<char*>(header), 4) != "RIFF" ||
        std::string(reinterpret_cast<char*>(header) + 8, 4) != "WAVE")
        return -1;
    std::uint32_t byteRate = 0;
    // Walk the chunks: "fmt " carries the byte rate, "data" the size. Chunks are padded to an
    // even length, and a writer may put others (LIST, fact) in between.
    for (;;) {
        unsigned char chunk[8];
        if (!in.read(reinterpret_cast<char*>(chunk), sizeof chunk))
            return -1;
        std::string id(reinterpret_cast<char*>(chunk), 4);
        std::uint32_t size = readLe32(chunk + 4);
        if (id == "fmt ") {
            // The byte rate sits at offsets 8 to 11, so a shorter chunk must not reach the read
            // below.
            if (size < 16)
                return -1;
            std::vector<unsigned char> fmt(size);
            if (!in.read(reinterpret_cast<char*>(fmt.data()), size))
                return -1;
            byteRate = readLe32(fmt.data() + 8);
            if (size % 2)
                in.seekg(1, std::ios::cur);
        } else if (id == "data") {
            if (byteRate == 0)
                return -1;
            // 88200 bytes at 44100 bytes a second give 2.0 seconds. The size is taken from the
            // chunk header; the samples are not read.
            return double(size) / double(byteRate);
        } else {
            // A chunk of 5 bytes is skipped as 6. If the skip lands beyond the end of the file,
            // the next header read fails and ends the loop.
            in.seekg(std::streamoff(size) + std::streamoff(size % 2), std::ios::cur);
            if (!in)
                return -1;
        }
    }
}

double RecordingAudioBackend::load(const std::string& fullPath) {
    auto it = cache_.find(fullPath);
    if (it != cache_.end())
        return it->second;
    double length = wavLength(fullPath);
    // Catches the -1 of an unreadable or non-WAV file. The default is cached too, so such a file
    // is not parsed again until it is uncached.
    if (!(length >= 0))
        length = kDefaultLength;
    cache_[fullPath] = length;
    return length;
}

// Never refuses a file: one without a readable length plays for kDefaultLength.
bool RecordingAudioBackend::play(int id, const std::string& fullPath, bool loop, float volume) {
    Voice v;
    v.path = fullPath;
    v.loop = loop;
    v.volume = volume;
    v.length = load(fullPath);
    voices_[id] = v;
    return true;
}

void RecordingAudioBackend::stop(int id) {
    voices_.erase(id);
}

void RecordingAudioBackend::pause(int id) {
    auto it = voices_.find(id);
    if (it != voices_.end())
        it->second.paused = true;
}

void RecordingAudioBackend::resume(int id) {
    auto it = voices_.find(id);
    if (it != voices_.end())
        it->second.paused = false;
}

void RecordingAudioBackend::setVolume(int id, float volume) {
    auto it = voices_.find(id);
    if (it != voices_.end())
        it->second.volume = volume;
}

float RecordingAudioBackend::duration(const std::string& fullPath) {
    return static_cast<float>(load(fullPath));
}

bool RecordingAudioBackend::preload(const std::string& fullPath) {
    load(fullPath);
    return true;
}

void RecordingAudioBackend::uncache(const std::string& fullPath) {
    cache_.erase(fullPath);
}

void RecordingAudioBackend::uncacheAll() {
    cache_.clear();
}

void RecordingAudioBackend::advance(double dt) {
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        if (!v.paused)
            v.position += dt;
        if (v.loop && v.length > 0) {
            // With a length of 2.0, a position of 1.75 and a dt of 0.5, the position becomes 2.25
            // and wraps to 0.25. fmod also copes with a dt spanning several rounds.
            v.position = std::fmod(v.position, v.length);
        } else if (!v.loop && v.position >= v.length) {
            AudioEngine::postFinished(it->first);
            // Removing the voice here ensures its end is posted once; erase returns the next
            // entry, hence the continue.
            it = voices_.erase(it);
            continue;
        }
        ++it;
    }
}

double RecordingAudioBackend::position(int id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? -1.0 : it->second.position;
}

float RecordingAudioBackend::volume(int id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? 0.0f : it->second.volume;
}

void RecordingAudioBackend::simulateFinish(int id) {
    // Ends a voice whatever its position, even a looping one. An unknown id posts nothing, and the
    // callback still waits for the next AudioEngine::update.
    if (voices_.erase(id))
        AudioEngine::postFinished(id);
}

}  // namespace mk
