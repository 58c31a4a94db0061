// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <string>

// Numbers that may come with a BGM entry of the audio list. Read and kept; no playback uses them.
struct BgmLoopParams {
    float first = 0.0f;
    float second = 0.0f;
    bool used = false;
};

enum class AudioType { BGM = 0, SE = 1 };

// The one place through which scenes and views make sound: logical names from the audio list,
// the single background track, effects on eight channels, and the two volumes of the settings.
// Runs on the main thread only.
class AudioManager {
public:
    static AudioManager* getInstance();
    static void deleteInstance();

    virtual ~AudioManager();

    virtual std::string getAudioListFile() const { return audioListFile; }
    virtual void setAudioListFile(const std::string& path) { audioListFile = path; }
    // Advances a timed fade of the background track; the audio engine's frame step calls it.
    virtual void update(float dt);

    bool readAudioListFile(const std::string& path);
    std::string getFileName(AudioType type, const std::string& name) const;
    bool isSimpleAudioEngine(AudioType type, const std::string& file) const;
    bool isMobileDevice() const;

    void preloadBgm(const std::string& name);
    void preloadSe(const std::string& name);

    int playBgm(const std::string& name, float fade, bool loop);
    int playBgm(const std::string& name, float fade, bool loop, float volume);
    void stopBgm(float fade, bool release);
    void stopBgmEngine(bool release);
    void releaseBgm();
    void pauseBgm(float fade);
    void pauseBgmEngine();
    void resumeBgm(float fade);
    bool isPlayingBgm() const;
    void setBgmVolume(float volume, bool store);
    float getBgmVolume() const { return bgmVolume; }
    float getSeVolume() const { return seVolume; }

    int playSe(const std::string& name, bool loop);
    int playSe(const std::string& name, bool loop, float volume);
    int playSe(const std::string& name, int channel);
    int playSe(const std::string& name, int channel, bool loop, float volume);
    void stopSe(int audioId);
    void releaseSe(const std::string& name);
    void setSeVolume(float volume);
    void initVolume(float bgm, float se);

    void releaseAll();
    void endAudioEngine();

    // Read-only views for the settings and for tests.
    int getBgmAudioId() const { return bgmAudioId; }
    const std::string& getCurrentBgmName() const { return currentBgmName; }
    int getSeChannelId(int channel) const;
    BgmLoopParams getBgmLoopParams(const std::string& name) const;

    static constexpr int kSeChannels = 8;

private:
    AudioManager();

    enum FadeKind {
        kFadeNone = 0,
        kFadeInPlay = 1,
        kFadeOutStop = 2,
        kFadeInResume = 3,
        kFadeOutPause = 4
    };
    void setFade(int kind, float start, float target, float duration, bool releaseAfterStop);

    std::map<std::string, std::string> bgmFiles;
    std::map<std::string, BgmLoopParams> bgmLoops;
    std::map<std::string, std::string> seFiles;
    std::int32_t seChannelIds[kSeChannels];
    std::int32_t bgmAudioId = -1;
    std::string currentBgmName;
    std::string audioListFile;
    float bgmVolume = 0.5f;
    float seVolume = 0.5f;

    int fadeKind = kFadeNone;
    float fadeStart = 0, fadeTarget = 0, fadeCurrent = 0, fadeDuration = 0;
    float fadeElapsed = 0;
    bool fadeReleaseAfterStop = true;

    int frameListener = 0;
};
