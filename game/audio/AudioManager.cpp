// SPDX-License-Identifier: MIT
#include "game/audio/AudioManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

#include "engine/audio/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"

namespace {

// Created on first use; after deleteInstance the next getInstance builds a new manager, which
// reads its volumes from the settings again and has no audio list until one is loaded.
AudioManager* g_instance = nullptr;

// The settings record keeps each volume as a level 0..10.
float settingsVolume(const char* key) {
    return SaveStore::getInstance()->getInt(savekey::kSettingsRecord, key) * 0.1f;
}

}  // namespace

AudioManager* AudioManager::getInstance() {
    if (!g_instance)
        g_instance = new AudioManager();
    return g_instance;
}

void AudioManager::deleteInstance() {
    delete g_instance;
    g_instance = nullptr;
}

AudioManager::AudioManager() {
    // Each slot needs a defined id from the start, since playSe hands the slot's old id to stopSe
    // before it stores a new one.
    std::fill(std::begin(seChannelIds), std::end(seChannelIds), mk::AudioEngine::kInvalidId);
    bgmVolume = settingsVolume(savekey::kBgmVolume);
    seVolume = settingsVolume(savekey::kSeVolume);
    frameListener =
        mk::AudioEngine::addFrameListener([this](double dt) { update(static_cast<float>(dt)); });
}

AudioManager::~AudioManager() {
    // The listener captured a bare pointer to this object, so without the removal the next frame
    // would call update on a deleted manager.
    mk::AudioEngine::removeFrameListener(frameListener);
    // The track may outlive us; its restart callback must not reach a deleted manager.
    mk::AudioEngine::setFinishCallback(bgmAudioId, nullptr);
}

bool AudioManager::readAudioListFile(const std::string& path) {
    std::string text = mk::FileUtils::getInstance().getStringFromFile(path);
    // No exceptions: a broken list is a false return. The parser keeps its own stack, so a
    // list nested a few hundred thousand deep does not exhaust the program's.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object())
        return false;

    bgmFiles.clear();
    bgmLoops.clear();
    seFiles.clear();
    // Only the shapes the list allows are taken; anything else (an array without a leading
    // string, a number where a path belongs) is skipped rather than trusted.
    auto bgm = doc.find("BGM");
    if (bgm != doc.end() && bgm->is_object()) {
        for (const auto& [key, v] : bgm->items()) {
            if (v.is_string()) {
                bgmFiles[key] = v.get_ref<const std::string&>();
            } else if (v.is_array() && !v.empty() && v[0].is_string()) {
                bgmFiles[key] = v[0].get_ref<const std::string&>();
                if (v.size() > 1 && v[1].is_number())
                    bgmLoops[key].first = v[1].get<float>();
                if (v.size() > 2 && v[2].is_number())
                    bgmLoops[key].second = v[2].get<float>();
            }
        }
    }
    auto se = doc.find("SE");
    if (se != doc.end() && se->is_object()) {
        for (const auto& [key, v] : se->items()) {
            if (v.is_string())
                seFiles[key] = v.get_ref<const std::string&>();
        }
    }
    audioListFile = path;
    return true;
}

std::string AudioManager::getFileName(AudioType type, const std::string& name) const {
    std::string file = name;
    // Without a list, or for a name the list lacks, the name itself is taken as the file.
    if (!audioListFile.empty()) {
        const auto& table = type == AudioType::BGM ? bgmFiles : seFiles;
        auto it = table.find(name);
        if (it != table.end())
            file = it->second;
    }
    auto& files = mk::FileUtils::getInstance();
    // A dot anywhere marks a complete file name: "a.ogg" comes back unchanged if it exists and as
    // an empty string if not, while "a" becomes "a.wav" unchecked.
    if (file.find('.') != std::string::npos)
        return files.isFileExist(file) ? file : std::string{};
    // This desktop target has no preferred formats to try: a bare name means a WAV file, found
    // or not.
    return file + ".wav";
}

bool AudioManager::isSimpleAudioEngine(AudioType, const std::string&) const {
    return false;
}

bool AudioManager::isMobileDevice() const {
    return false;
}

void AudioManager::preloadBgm(const std::string& name) {
    std::string file = getFileName(AudioType::BGM, name);
    if (!file.empty())
        mk::AudioEngine::preload(file);
}

void AudioManager::preloadSe(const std::string& name) {
    std::string file = getFileName(AudioType::SE, name);
    if (!file.empty())
        mk::AudioEngine::preload(file);
}

int AudioManager::playBgm(const std::string& name, float fade, bool loop) {
    return playBgm(name, fade, loop, bgmVolume);
}

int AudioManager::playBgm(const std::string& name, float fade, bool loop, float volume) {
    std::string file = getFileName(AudioType::BGM, name);
    // Tested before anything is stopped, so a name that resolves to no file leaves the current
    // track and its fade alone.
    if (file.empty())
        return mk::AudioEngine::kInvalidId;
    // A track that is already playing goes on from where it is, and the loop and volume given with
    // this call are ignored. A paused one does not match and starts anew.
    if (name == currentBgmName &&
        mk::AudioEngine::getState(bgmAudioId) == mk::AudioState::Playing) {
        // Asked for again while fading out: it stays, so it must not go on to stop or pause.
        if (fadeKind == kFadeOutStop || fadeKind == kFadeOutPause) {
            // fadeStart holds the volume at which the fade-out began. It has to be read before
            // setFade resets it to 0.
            mk::AudioEngine::setVolume(bgmAudioId, fadeStart);
            setFade(kFadeNone, 0, 0, 0, true);
        }
        return bgmAudioId;
    }

    // The order matters: stopBgm clears the fade, the id and the name, so the new ones are set
    // after it.
    stopBgm(0, true);
    setFade(fade > 0 ? kFadeInPlay : kFadeNone, 0, volume, fade, true);
    // With a fade the track starts silent and update raises it: a fade of 2 seconds to 0.8 has
    // reached 0.4 after one second.
    bgmAudioId = mk::AudioEngine::play(file, loop, fade > 0 ? 0.0f : volume);
    if (loop && bgmAudioId != mk::AudioEngine::kInvalidId) {
        int id = bgmAudioId;
        mk::AudioEngine::setFinishCallback(id, [this, id, volume](int, const std::string&) {
            // Only the current track restarts; a replaced one has no business coming back.
            if (id != bgmAudioId)
                return;
            // The name is copied because stopBgm clears it. The file is not unloaded here, and the
            // stopBgm inside playBgm finds no current name, so it unloads nothing either.
            std::string restart = currentBgmName;
            stopBgm(0, false);
            bgmAudioId = playBgm(restart, 0, true, volume);
        });
    }
    currentBgmName = name;
    return bgmAudioId;
}

void AudioManager::stopBgm(float fade, bool release) {
    if (fade > 0 && bgmAudioId != mk::AudioEngine::kInvalidId) {
        setFade(kFadeOutStop, bgmVolume, 0, fade, release);
        // The fade begins at the volume heard now, not at bgmVolume: a track that a fade-in has
        // brought to 0.3 goes down from 0.3. This must follow setFade, which writes both fields.
        fadeStart = fadeCurrent = mk::AudioEngine::getVolume(bgmAudioId);
        return;
    }
    setFade(kFadeNone, 0, 0, 0, true);
    stopBgmEngine(release);
}

void AudioManager::stopBgmEngine(bool release) {
    mk::AudioEngine::stop(bgmAudioId);
    // releaseBgm finds the file through currentBgmName, so it has to run before the name is
    // cleared.
    if (release)
        releaseBgm();
    bgmAudioId = mk::AudioEngine::kInvalidId;
    currentBgmName.clear();
}

void AudioManager::releaseBgm() {
    // With no current track there is nothing to unload (the bare rule would name ".wav").
    if (currentBgmName.empty())
        return;
    std::string file = getFileName(AudioType::BGM, currentBgmName);
    if (!file.empty())
        mk::AudioEngine::uncache(file);
}

void AudioManager::pauseBgm(float fade) {
    // Only a playing track is faded, as update drops a fade on a track in any other state; the
    // rest goes straight to the engine's pause.
    if (fade > 0 && mk::AudioEngine::getState(bgmAudioId) == mk::AudioState::Playing) {
        setFade(kFadeOutPause, bgmVolume, 0, fade, true);
        fadeStart = fadeCurrent = mk::AudioEngine::getVolume(bgmAudioId);
        return;
    }
    setFade(kFadeNone, 0, 0, 0, true);
    pauseBgmEngine();
}

void AudioManager::pauseBgmEngine() {
    mk::AudioEngine::pause(bgmAudioId);
}

void AudioManager::resumeBgm(float fade) {
    if (mk::AudioEngine::getState(bgmAudioId) != mk::AudioState::Paused)
        return;
    if (fade > 0) {
        setFade(kFadeInResume, 0, bgmVolume, fade, true);
        // Silenced before the engine resumes, or the track would sound at its old volume until the
        // next update.
        mk::AudioEngine::setVolume(bgmAudioId, 0);
    } else {
        setFade(kFadeNone, 0, bgmVolume, 0, true);
    }
    mk::AudioEngine::resume(bgmAudioId);
}

bool AudioManager::isPlayingBgm() const {
    if (currentBgmName.empty())
        return false;
    return mk::AudioEngine::getState(bgmAudioId) == mk::AudioState::Playing;
}

void AudioManager::setBgmVolume(float volume, bool store) {
    // With store false only the current track changes; bgmVolume, the default for later tracks,
    // keeps its value.
    if (store)
        bgmVolume = volume;
    // A fade in progress would overwrite the new volume on the next frame; the player's choice
    // wins.
    if (fadeKind == kFadeInPlay || fadeKind == kFadeInResume)
        setFade(kFadeNone, 0, volume, 0, true);
    mk::AudioEngine::setVolume(bgmAudioId, volume);
}

int AudioManager::playSe(const std::string& name, bool loop) {
    return playSe(name, -1, loop, seVolume);
}

int AudioManager::playSe(const std::string& name, bool loop, float volume) {
    return playSe(name, -1, loop, volume);
}

int AudioManager::playSe(const std::string& name, int channel) {
    return playSe(name, channel, false, seVolume);
}

int AudioManager::playSe(const std::string& name, int channel, bool loop, float volume) {
    std::string file = getFileName(AudioType::SE, name);
    if (file.empty())
        return mk::AudioEngine::kInvalidId;
    // Taken as unsigned, every negative channel is out of range: "no channel".
    bool onChannel = static_cast<unsigned>(channel) < kSeChannels;
    // A channel holds one sound at a time, so the one started there before is stopped first.
    if (onChannel)
        stopSe(seChannelIds[channel]);
    int id = mk::AudioEngine::play(file, loop, volume);
    if (onChannel)
        seChannelIds[channel] = id;
    return id;
}

void AudioManager::stopSe(int audioId) {
    mk::AudioEngine::stop(audioId);
}

void AudioManager::releaseSe(const std::string& name) {
    std::string file = getFileName(AudioType::SE, name);
    if (!file.empty())
        mk::AudioEngine::uncache(file);
}

void AudioManager::setSeVolume(float volume) {
    // Applies to later playSe calls that give no volume; effects already sounding are not changed.
    seVolume = volume;
}

void AudioManager::initVolume(float bgm, float se) {
    // Sets the two defaults only; unlike setBgmVolume, it does not touch the playing track.
    bgmVolume = bgm;
    seVolume = se;
}

void AudioManager::releaseAll() {
    mk::AudioEngine::uncacheAll();
}

void AudioManager::endAudioEngine() {
    mk::AudioEngine::end();
}

int AudioManager::getSeChannelId(int channel) const {
    // The id is the last one playSe stored. It is not reset when the sound ends, so it may belong
    // to a sound that is over.
    return static_cast<unsigned>(channel) < kSeChannels ? seChannelIds[channel]
                                                        : mk::AudioEngine::kInvalidId;
}

BgmLoopParams AudioManager::getBgmLoopParams(const std::string& name) const {
    // An unknown name and an entry without numbers both give zeros.
    auto it = bgmLoops.find(name);
    return it == bgmLoops.end() ? BgmLoopParams{} : it->second;
}

void AudioManager::setFade(int kind, float start, float target, float duration,
                           bool releaseAfterStop) {
    // Every field is replaced, so a new fade discards the one in progress and counts its time from
    // 0.
    fadeKind = kind;
    fadeStart = fadeCurrent = start;
    fadeTarget = target;
    fadeDuration = duration;
    fadeElapsed = 0;
    fadeReleaseAfterStop = releaseAfterStop;
}

void AudioManager::update(float dt) {
    if (fadeKind == kFadeNone)
        return;
    if (mk::AudioEngine::getState(bgmAudioId) != mk::AudioState::Playing) {
        // The track ended, was paused or stopped under the fade: nothing left to fade.
        setFade(kFadeNone, 0, 0, 0, true);
        return;
    }
    fadeElapsed += dt;
    // The cap keeps a late frame from overshooting the target, and a zero duration finishes at
    // once. Going from 0.8 to 0 over 2 seconds, 0.5 seconds give t = 0.25 and a volume of 0.6.
    float t = fadeDuration > 0 ? std::min(1.0f, fadeElapsed / fadeDuration) : 1.0f;
    fadeCurrent = fadeStart + (fadeTarget - fadeStart) * t;
    mk::AudioEngine::setVolume(bgmAudioId, fadeCurrent);
    if (t < 1.0f)
        return;

    // Copied first because setFade overwrites these fields, and the last step below still needs
    // them.
    int kind = fadeKind;
    float before = fadeStart;
    bool release = fadeReleaseAfterStop;
    setFade(kFadeNone, 0, 0, 0, true);
    // Fade-ins need no last step, since the track has already reached its target volume.
    if (kind == kFadeOutStop) {
        stopBgmEngine(release);
    } else if (kind == kFadeOutPause) {
        pauseBgmEngine();
        // Resuming must not come back silent.
        mk::AudioEngine::setVolume(bgmAudioId, before);
    }
}
