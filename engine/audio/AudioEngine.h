// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace mk {

class AudioBackend;

enum class AudioState { Error = -1, Initialising = 0, Playing = 1, Paused = 2 };

// The process-wide, id-based sound service. Every play returns a new id (never reused for the
// life of the process) or kInvalidId; every other call names a sound by that id.
//
// File names: the engine resolves a name through FileUtils::fullPathForFilename (search paths
// apply; absolute paths are taken as they are), so callers pass the same names they use for
// existence tests. The cache is keyed by the resolved path; traces carry the name as given.
//
// Threading: call everything on the main thread. Backends may report a finished sound from any
// thread (postFinished); finish callbacks are delivered only from update(), on the main thread.
//
// Backends: the engine creates its backend lazily from a factory, on first use and again after
// end(). The default factory makes the recording backend (silent, game-time), which is what
// tests and headless runs use; a windowed runtime installs the SDL factory
// (mk::sdl::makeSdlAudioBackend) before the first sound.
//
// Every call that reaches the backend emits trace("audio.<op>", {file, id, loop, volume, ...}).
// Calls naming an unknown id (stop(-1), a finished id) do nothing and are not traced.
class AudioEngine {
public:
    static constexpr int kInvalidId = -1;
    static constexpr float kTimeUnknown = -1.0f;

    using FinishCallback = std::function<void(int id, const std::string& file)>;
    using BackendFactory = std::function<std::unique_ptr<AudioBackend>()>;

    // Starts a sound; volume is clamped to 0..1. Returns kInvalidId when the file is missing or
    // the backend cannot play it.
    static int play(const std::string& file, bool loop = false, float volume = 1.0f);
    static void stop(int id);
    static void stopAll();
    static void pause(int id);
    static void pauseAll();
    static void resume(int id);
    static void resumeAll();
    static void setVolume(int id, float volume);
    static float getVolume(int id);      // 0 for an unknown id
    static AudioState getState(int id);  // Error for an unknown or finished id
    static float getDuration(int id);    // seconds, kTimeUnknown when not known
    // Called once, on the main thread, when a non-looping sound reaches its end (and when a
    // backend reports a looping one as finished). Not called for stop, stopAll, uncache or end.
    static void setFinishCallback(int id, FinishCallback callback);

    // Loads a file into the cache; false when it is missing or cannot be decoded.
    static bool preload(const std::string& file);
    // Stops every sound playing the file, then drops it from the cache.
    static void uncache(const std::string& file);
    static void uncacheAll();
    // Stops everything, empties the cache, drops pending callbacks and closes the backend. The
    // next call opens a new backend from the factory.
    static void end();

    // The per-frame step: advances the backend by dt seconds of game time, delivers the finish
    // callbacks collected since the last step, then runs the frame listeners. The Director's
    // frame step calls this once per frame (in a window and under the harness alike).
    static void update(double dt);
    // True while something follows the sound frame by frame (a fade, a listener) or a sound's
    // end waits to be delivered.
    static bool needsFrames();

    // Per-frame listeners run at the end of update() (e.g. a fading music volume). Returns a
    // handle for removeFrameListener; a listener may remove itself while it runs. `busy` tells
    // whether it has anything to do now; without it the listener wants every frame.
    static int addFrameListener(std::function<void(double dt)> listener,
                                std::function<bool()> busy = {});
    static void removeFrameListener(int handle);

    // Backend selection. setBackendFactory closes the current backend (as end() does) so that
    // the next call uses the new kind. A null factory restores the recording backend.
    static void setBackendFactory(BackendFactory factory);
    // The live backend (created if needed); tests use it to reach the recording backend.
    static AudioBackend& backend();

    // Thread-safe: a backend reports that the sound with this id reached its end.
    static void postFinished(int id);
    // Called from postFinished (on the backend's thread), so that a runner sleeping through a
    // still screen gets up to deliver the end. Empty by default.
    static void setWakeHandler(std::function<void()> wake);
};

// What a backend does for the engine. The engine owns the ids, states, volumes and callbacks;
// a backend only makes (or pretends to make) sound. fullPath is always a resolved, existing
// file.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual const char* name() const = 0;
    // Starts the file under the given id; false when it cannot.
    virtual bool play(int id, const std::string& fullPath, bool loop, float volume) = 0;
    virtual void stop(int id) = 0;
    virtual void pause(int id) = 0;
    virtual void resume(int id) = 0;
    virtual void setVolume(int id, float volume) = 0;
    // Length of the file in seconds, or AudioEngine::kTimeUnknown.
    virtual float duration(const std::string& fullPath) = 0;
    virtual bool preload(const std::string& fullPath) = 0;
    // The engine has stopped every sound of the file before it calls this.
    virtual void uncache(const std::string& fullPath) = 0;
    virtual void uncacheAll() = 0;
    // Game time passed; backends that follow game time report finished sounds from here.
    virtual void advance(double dt) = 0;
};

}  // namespace mk
