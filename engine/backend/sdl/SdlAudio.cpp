// SPDX-License-Identifier: MIT
#include "engine/backend/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/audio/RecordingAudioBackend.h"
#include "engine/backend/sdl/SdlThread.h"
#include "engine/base/AppSetup.h"

namespace mk::sdl {

namespace {

// SDL_mixer brings some forty libraries with it (its codecs and theirs): linked, the loader
// would map and bind them all before main, and the window's first frame would wait for them.
// The audio worker loads it instead, as it opens the device beside the window. The page links
// it in.
#define MK_MIXER_CALLS(X)   \
    X(Mix_Init)             \
    X(Mix_Quit)             \
    X(Mix_OpenAudio)        \
    X(Mix_CloseAudio)       \
    X(Mix_QuerySpec)        \
    X(Mix_AllocateChannels) \
    X(Mix_ChannelFinished)  \
    X(Mix_LoadWAV)          \
    X(Mix_FreeChunk)        \
    X(Mix_PlayChannel)      \
    X(Mix_HaltChannel)      \
    X(Mix_Pause)            \
    X(Mix_Resume)           \
    X(Mix_Paused)           \
    X(Mix_Playing)          \
    X(Mix_Volume)           \
    X(Mix_GetChunk)

struct MixerCalls {
#define MK_MIXER_DECLARE(name) decltype(&::name) name = nullptr;
    MK_MIXER_CALLS(MK_MIXER_DECLARE)
#undef MK_MIXER_DECLARE
};
MixerCalls g_mix;

// Loads SDL_mixer once; false (with the reason in `error`) when it is not there or lacks a
// call, and the game then runs without sound as without a device.
bool loadMixer(std::string& error) {
    static std::string failure;
    static const bool loaded = [] {
#ifdef __EMSCRIPTEN__
#define MK_MIXER_TAKE(name) g_mix.name = &::name;
        MK_MIXER_CALLS(MK_MIXER_TAKE)
#undef MK_MIXER_TAKE
        return true;
#else
#if defined(_WIN32)
        const char* const names[] = {"SDL2_mixer.dll"};
#elif defined(__APPLE__)
        const char* const names[] = {"libSDL2_mixer-2.0.0.dylib", "libSDL2_mixer.dylib"};
#else
        const char* const names[] = {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"};
#endif
        void* library = nullptr;
        for (const char* name : names)
            if ((library = SDL_LoadObject(name)))
                break;
        if (!library) {
            failure = std::string("SDL_mixer could not be loaded: ") + SDL_GetError();
            return false;
        }
        // Kept for the life of the process: the device may open again.
#define MK_MIXER_FIND(name)                                                             \
    g_mix.name = reinterpret_cast<decltype(&::name)>(SDL_LoadFunction(library, #name)); \
    if (!g_mix.name) {                                                                  \
        failure = "SDL_mixer lacks " #name;                                             \
        return false;                                                                   \
    }
        MK_MIXER_CALLS(MK_MIXER_FIND)
#undef MK_MIXER_FIND
        return true;
#endif
    }();
    if (!loaded)
        error = failure;
    return loaded;
}

constexpr int kFirstChannels = 32;
constexpr int kMaxChannels = 256;

// The id playing on each channel, shared with SDL_mixer's audio thread. Whoever swaps an id out
// (the channel-done hook, the per-frame sweep or a stop) owns it, so each end is reported once.
// SDL_mixer's hook carries no user pointer, hence one table for the one open device.
std::array<std::atomic<int>, kMaxChannels> g_channelIds;

// The open device's backend, for restSilentAudio; null while none is open.
class SdlAudioBackend;
SdlAudioBackend* g_open = nullptr;

// In the page, the browser's audio context mixes on the main thread even when it mixes only
// silence: a still, silent screen lets it rest, and the next sound wakes it.
void wakeRestingAudio() {
#ifdef __EMSCRIPTEN__
    EM_ASM({
        const context = Module["SDL2"] && Module["SDL2"].audioContext;
        if (context && Module["mkAudioResting"]) {
            Module["mkAudioResting"] = false;
            context.resume().catch(function(){});
        }
    });
#endif
}

void onChannelDone(int channel) {
    if (channel < 0 || channel >= kMaxChannels)
        return;
    int id = g_channelIds[channel].exchange(AudioEngine::kInvalidId);
    if (id != AudioEngine::kInvalidId)
        AudioEngine::postFinished(id);
}

class SdlAudioBackend : public AudioBackend {
public:
    static std::unique_ptr<AudioBackend> open(std::string& error) {
        if (!loadMixer(error))
            return nullptr;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return nullptr;
        }
        g_mix.Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
        if (g_mix.Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            error = SDL_GetError();
            g_mix.Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        for (auto& c : g_channelIds) c.store(AudioEngine::kInvalidId);
        g_mix.Mix_AllocateChannels(kFirstChannels);
        g_mix.Mix_ChannelFinished(&onChannelDone);
        return std::unique_ptr<AudioBackend>(new SdlAudioBackend(kFirstChannels));
    }

    bool silent() const {
        for (int c = 0; c < int(owners_.size()); ++c)
            if (owners_[c] != AudioEngine::kInvalidId && g_mix.Mix_Playing(c) &&
                !g_mix.Mix_Paused(c))
                return false;
        return true;
    }

    ~SdlAudioBackend() override {
        if (g_open == this)
            g_open = nullptr;
        for (auto& c : g_channelIds) c.store(AudioEngine::kInvalidId);
        g_mix.Mix_ChannelFinished(nullptr);
        g_mix.Mix_HaltChannel(-1);
        for (auto& [path, chunk] : chunks_) g_mix.Mix_FreeChunk(chunk);
        g_mix.Mix_CloseAudio();
        g_mix.Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const char* name() const override { return "sdl_mixer"; }

    bool play(int id, const std::string& fullPath, bool loop, float volume) override {
        Mix_Chunk* chunk = load(fullPath);
        if (!chunk)
            return false;
        wakeRestingAudio();
        int channel = freeChannel();
        if (channel < 0)
            return false;
        // Published before the start so that even a sound shorter than one mixing pass reports
        // its end to the right id.
        g_channelIds[channel].store(id);
        owners_[channel] = id;
        g_mix.Mix_Volume(channel, toMixVolume(volume));
        if (g_mix.Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
            g_channelIds[channel].store(AudioEngine::kInvalidId);
            owners_[channel] = AudioEngine::kInvalidId;
            return false;
        }
        channelOf_[id] = channel;
        return true;
    }

    void stop(int id) override {
        int channel = release(id);
        if (channel >= 0)
            g_mix.Mix_HaltChannel(channel);
    }

    void pause(int id) override {
        auto it = channelOf_.find(id);
        if (it != channelOf_.end())
            g_mix.Mix_Pause(it->second);
    }

    void resume(int id) override {
        auto it = channelOf_.find(id);
        if (it != channelOf_.end()) {
            wakeRestingAudio();
            g_mix.Mix_Resume(it->second);
        }
    }

    void setVolume(int id, float volume) override {
        auto it = channelOf_.find(id);
        if (it != channelOf_.end())
            g_mix.Mix_Volume(it->second, toMixVolume(volume));
    }

    float duration(const std::string& fullPath) override {
        Mix_Chunk* chunk = load(fullPath);
        int freq = 0, channels = 0;
        Uint16 format = 0;
        if (!chunk || !g_mix.Mix_QuerySpec(&freq, &format, &channels))
            return AudioEngine::kTimeUnknown;
        double bytesPerSecond = double(freq) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
        return bytesPerSecond > 0 ? float(chunk->alen / bytesPerSecond) : AudioEngine::kTimeUnknown;
    }

    bool preload(const std::string& fullPath) override { return load(fullPath) != nullptr; }

    void uncache(const std::string& fullPath) override {
        auto it = chunks_.find(fullPath);
        if (it == chunks_.end())
            return;
        // The engine stopped its sounds already; make sure no channel still reads the chunk.
        for (int c = 0; c < int(owners_.size()); ++c)
            if (g_mix.Mix_GetChunk(c) == it->second && g_mix.Mix_Playing(c))
                haltChannel(c);
        g_mix.Mix_FreeChunk(it->second);
        chunks_.erase(it);
    }

    void uncacheAll() override {
        for (int c = 0; c < int(owners_.size()); ++c) haltChannel(c);
        for (auto& [path, chunk] : chunks_) g_mix.Mix_FreeChunk(chunk);
        chunks_.clear();
    }

    void advance(double) override {
        // Frees channels whose sound ended; reports the end if the hook has not done so yet.
        for (int c = 0; c < int(owners_.size()); ++c) {
            int id = owners_[c];
            if (id == AudioEngine::kInvalidId || g_mix.Mix_Playing(c))
                continue;
            owners_[c] = AudioEngine::kInvalidId;
            channelOf_.erase(id);
            if (g_channelIds[c].exchange(AudioEngine::kInvalidId) != AudioEngine::kInvalidId)
                AudioEngine::postFinished(id);
        }
    }

private:
    explicit SdlAudioBackend(int channels) : owners_(channels, AudioEngine::kInvalidId) {
        g_open = this;
    }

    static int toMixVolume(float v) { return int(v * MIX_MAX_VOLUME + 0.5f); }

    Mix_Chunk* load(const std::string& fullPath) {
        auto it = chunks_.find(fullPath);
        if (it != chunks_.end())
            return it->second;
        Mix_Chunk* chunk = g_mix.Mix_LoadWAV(fullPath.c_str());
        if (chunk)
            chunks_[fullPath] = chunk;
        return chunk;
    }

    int freeChannel() {
        for (int c = 0; c < int(owners_.size()); ++c)
            if (owners_[c] == AudioEngine::kInvalidId)
                return c;
        int count = int(owners_.size());
        if (count >= kMaxChannels)
            return -1;
        int grown = std::min(count * 2, kMaxChannels);
        g_mix.Mix_AllocateChannels(grown);
        owners_.resize(grown, AudioEngine::kInvalidId);
        return count;
    }

    int release(int id) {
        auto it = channelOf_.find(id);
        if (it == channelOf_.end())
            return -1;
        int channel = it->second;
        channelOf_.erase(it);
        owners_[channel] = AudioEngine::kInvalidId;
        // Taken before the halt, so the hook it triggers reports nothing.
        g_channelIds[channel].store(AudioEngine::kInvalidId);
        return channel;
    }

    void haltChannel(int c) {
        int id = owners_[c];
        if (id != AudioEngine::kInvalidId)
            release(id);
        g_channelIds[c].store(AudioEngine::kInvalidId);
        g_mix.Mix_HaltChannel(c);
    }

    std::map<std::string, Mix_Chunk*> chunks_;
    std::vector<int> owners_;       // main thread's view: id per channel
    std::map<int, int> channelOf_;  // id -> channel
};

// The device, or the silent backend when none opens (said once).
std::unique_ptr<AudioBackend> openDeviceOrSilence() {
    std::string error;
    if (auto backend = SdlAudioBackend::open(error))
        return backend;
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        std::fprintf(stderr, "%s: no audio device (%s); running without sound\n",
                     appSetup().program.c_str(), error.c_str());
    return std::make_unique<RecordingAudioBackend>();
}

#if MK_HAVE_THREADS

// A device being opened on a worker thread, which then decodes the sounds preloaded meanwhile.
// Opening can take a tenth of a second (SDL waits for its device watcher when no device opens),
// which a window's first frame must not wait for.
class Opening {
public:
    Opening() : worker_("audio device", [this] { run(); }) {}
    ~Opening() { worker_.join(); }

    // While the worker runs, a preload joins its list and counts as done: the engine only
    // learns whether the file exists, as from the silent backend.
    bool preloadLater(const std::string& fullPath) {
        std::lock_guard lock(mutex_);
        if (finished_)
            return false;
        preloads_.push_back(fullPath);
        return true;
    }
    bool finished() {
        std::lock_guard lock(mutex_);
        return finished_;
    }
    AudioBackend& backend() {
        worker_.join();
        return *backend_;
    }

private:
    void run() {
        std::unique_ptr<AudioBackend> backend = openDeviceOrSilence();
        for (;;) {
            std::string path;
            {
                std::lock_guard lock(mutex_);
                if (preloads_.empty()) {
                    backend_ = std::move(backend);
                    finished_ = true;
                    return;
                }
                path = std::move(preloads_.front());
                preloads_.pop_front();
            }
            backend->preload(path);
        }
    }
    std::mutex mutex_;
    std::deque<std::string> preloads_;
    bool finished_ = false;
    std::unique_ptr<AudioBackend> backend_;
    SdlThread worker_;  // last: starts once the rest is made
};

// Forwards to the device once it is open. Until then preloads queue up for the worker and the
// frame step has nothing to report; anything else (a sound to play, a volume, the backend's
// name) waits for the opening to end.
class OpeningBackend : public AudioBackend {
public:
    explicit OpeningBackend(std::unique_ptr<Opening> opening) : opening_(std::move(opening)) {}

    const char* name() const override { return ready().name(); }
    bool play(int id, const std::string& fullPath, bool loop, float volume) override {
        return ready().play(id, fullPath, loop, volume);
    }
    void stop(int id) override { ready().stop(id); }
    void pause(int id) override { ready().pause(id); }
    void resume(int id) override { ready().resume(id); }
    void setVolume(int id, float volume) override { ready().setVolume(id, volume); }
    float duration(const std::string& fullPath) override { return ready().duration(fullPath); }
    bool preload(const std::string& fullPath) override {
        return opening_->preloadLater(fullPath) || ready().preload(fullPath);
    }
    void uncache(const std::string& fullPath) override { ready().uncache(fullPath); }
    void uncacheAll() override { ready().uncacheAll(); }
    void advance(double dt) override {
        // Nothing plays before the device is there: every play waits for it.
        if (opening_->finished())
            ready().advance(dt);
    }

private:
    AudioBackend& ready() const { return opening_->backend(); }

    std::unique_ptr<Opening> opening_;
};

std::unique_ptr<Opening> g_opening;

#endif

}  // namespace

void beginOpeningSdlAudio() {
#if MK_HAVE_THREADS
    if (!g_opening)
        g_opening = std::make_unique<Opening>();
#endif
}

void abandonSdlAudioOpening() {
#if MK_HAVE_THREADS
    g_opening.reset();
#endif
}

void restSilentAudio() {
#ifdef __EMSCRIPTEN__
    if (!g_open || !g_open->silent())
        return;
    EM_ASM({
        const context = Module["SDL2"] && Module["SDL2"].audioContext;
        if (context && context.state == "running") {
            Module["mkAudioResting"] = true;
            context.suspend().catch(function(){});
        }
    });
#endif
}

std::unique_ptr<AudioBackend> makeSdlAudioBackend() {
#if MK_HAVE_THREADS
    if (g_opening)
        return std::make_unique<OpeningBackend>(std::move(g_opening));
#endif
    return openDeviceOrSilence();
}

}  // namespace mk::sdl
