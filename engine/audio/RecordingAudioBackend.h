// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/audio/AudioEngine.h"

namespace mk {

// A silent backend that follows game time: tests, headless runs, and the fallback when no audio
// device opens. It knows a WAV file's length from its header (data size / byte rate); other
// formats, and WAV files it cannot read, last kDefaultLength. A non-looping sound finishes once
// that much game time has passed while it plays; a looping sound never finishes by itself.
class RecordingAudioBackend : public AudioBackend {
public:
    static constexpr float kDefaultLength = 1.0f;

    // Seconds of audio in a WAV file, or a negative number when the file is not a WAV we can read.
    static double wavLength(const std::string& fullPath);

    const char* name() const override { return "recording"; }
    bool play(int id, const std::string& fullPath, bool loop, float volume) override;
    void stop(int id) override;
    void pause(int id) override;
    void resume(int id) override;
    void setVolume(int id, float volume) override;
    float duration(const std::string& fullPath) override;
    bool preload(const std::string& fullPath) override;
    void uncache(const std::string& fullPath) override;
    void uncacheAll() override;
    void advance(double dt) override;

    // For tests.
    bool isCached(const std::string& fullPath) const { return cache_.count(fullPath) != 0; }
    // Seconds into the sound (wrapping for loops); negative for an unknown id.
    double position(int id) const;
    float volume(int id) const;
    // Ends a sound as a device would (a looping one too), reporting it finished.
    void simulateFinish(int id);

private:
    struct Voice {
        std::string path;
        bool loop = false;
        bool paused = false;
        float volume = 1.0f;
        double position = 0;
        double length = kDefaultLength;
    };
    std::map<std::string, double> cache_;  // resolved path -> length in seconds
    std::map<int, Voice> voices_;

    double load(const std::string& fullPath);
};

}  // namespace mk
