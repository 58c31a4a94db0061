// SPDX-License-Identifier: MIT
#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Trace.h"
#include "engine/io/FileUtils.h"

namespace mk {

namespace {

// Keeps the table of sounds by id and forwards each operation to a backend made on first need. A
// sound whose file is still arriving is held in the table only; filesArrived later starts it with
// whatever loop, volume and pause state it has by then. Ends reported by the backend queue up in
// finished, and update turns them into callbacks, so an id leaves the table before its callback
// runs. All of this lives in one EngineState, where only finished and wake are shared between
// threads.
struct Instance {
    std::string file;      // as the caller named it
    std::string fullPath;  // resolved; the cache key
    bool loop = false;
    float volume = 1.0f;
    float duration = AudioEngine::kTimeUnknown;
    AudioState state = AudioState::Playing;
    AudioEngine::FinishCallback onFinish;
    // The file is still on its way (FileUtils::expectFiles): the sound starts when it arrives,
    // as it stands then (paused, at its volume), unless it was stopped meanwhile.
    bool awaiting = false;
};

struct EngineState {
    std::unique_ptr<AudioBackend> backend;
    AudioEngine::BackendFactory factory;
    std::map<int, Instance> instances;
    // Only ever counts up, and closeBackend leaves it alone, so an id held from before end()
    // cannot name a later sound.
    int nextId = 0;
    std::map<int, std::function<void(double)>> listeners;
    // Has the same handles as listeners. An empty function here means the listener wants every
    // frame.
    std::map<int, std::function<bool()>> listenerBusy;
    int nextListener = 1;

    // Filled from any thread by postFinished, drained by update on the main thread.
    std::mutex finishedMutex;
    std::vector<int> finished;
    std::function<void()> wake;
    // Preloads of files still on their way, made when they arrive.
    std::set<std::string> preloadOnArrival;
};

void filesArrived(const std::vector<std::string>& paths);

// Never destroyed: a backend thread may still post while static destructors run.
EngineState& state() {
    // The initialiser runs once, on the first call, so filesArrived is registered a single time.
    static EngineState* s = [] {
        auto* made = new EngineState;
        FileUtils::getInstance().addArrivalListener(filesArrived);
        return made;
    }();
    return *s;
}

float clampVolume(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// The pointer stays good while other sounds are added or removed, since map nodes do not move, but
// dies when this id is erased.
Instance* find(int id) {
    auto& inst = state().instances;
    auto it = inst.find(id);
    return it == inst.end() ? nullptr : &it->second;
}

// Stops and forgets everything without tracing; the callers trace their own operation.
void closeBackend() {
    EngineState& s = state();
    s.preloadOnArrival.clear();
    if (s.backend) {
        for (auto& [id, inst] : s.instances)
            if (!inst.awaiting)
                s.backend->stop(id);
        s.backend->uncacheAll();
        s.backend.reset();
    }
    s.instances.clear();
    // Cleared after the backend is gone, so ends it posted while shutting down are dropped as
    // well.
    std::lock_guard lock(s.finishedMutex);
    s.finished.clear();
}

}  // namespace

AudioBackend& AudioEngine::backend() {
    EngineState& s = state();
    if (!s.backend) {
        // Both a missing factory and one that returns null fall through to the recording backend,
        // so the reference returned is never to an empty pointer.
        if (s.factory)
            s.backend = s.factory();
        if (!s.backend)
            s.backend = std::make_unique<RecordingAudioBackend>();
    }
    return *s.backend;
}

namespace {

// A sound asked for before its file came starts now, as it stands.
void filesArrived(const std::vector<std::string>& paths) {
    EngineState& s = state();
    const std::set<std::string> arrived(paths.begin(), paths.end());
    // erase tests and removes in one go, so a path listed twice is preloaded once.
    for (const std::string& path : paths)
        if (s.preloadOnArrival.erase(path))
            AudioEngine::backend().preload(path);
    // Ids are collected first because the loop below erases sounds that fail to start, which would
    // break an iteration over the map itself.
    std::vector<int> waiting;
    for (auto& [id, inst] : s.instances)
        if (inst.awaiting && arrived.count(inst.fullPath))
            waiting.push_back(id);
    for (int id : waiting) {
        Instance& inst = s.instances[id];
        const bool ok = AudioEngine::backend().play(id, inst.fullPath, inst.loop, inst.volume);
        trace("audio.arrived", {{"file", inst.file}, {"id", id}, {"ok", ok}});
        // A sound that cannot start is forgotten without its finish callback; getState then
        // answers Error for its id.
        if (!ok) {
            s.instances.erase(id);
            continue;
        }
        inst.awaiting = false;
        inst.duration = AudioEngine::backend().duration(inst.fullPath);
        // The backend has no way to start a sound paused, so it is started and paused straight
        // after.
        if (inst.state == AudioState::Paused)
            AudioEngine::backend().pause(id);
    }
}

}  // namespace

// Either records a waiting sound, without touching the backend, or starts it at once. In the first
// case the caller gets a valid id before anyone knows whether the file can be played.
int AudioEngine::play(const std::string& file, bool loop, float volume) {
    volume = clampVolume(volume);
    std::string fullPath = FileUtils::getInstance().fullPathForFilename(file);
    int id = kInvalidId;
    if (!fullPath.empty() && FileUtils::getInstance().isArriving(fullPath)) {
        id = state().nextId++;
        Instance inst;
        inst.file = file;
        inst.fullPath = fullPath;
        inst.loop = loop;
        inst.volume = volume;
        inst.awaiting = true;
        state().instances[id] = std::move(inst);
        trace("audio.play",
              {{"file", file}, {"id", id}, {"loop", loop}, {"volume", volume}, {"arriving", true}});
        return id;
    }
    if (!fullPath.empty()) {
        // The number is used up even if the backend refuses: with nextId at 7, a failed play
        // returns -1 and the next sound gets 8.
        int candidate = state().nextId++;
        // The sound is entered only after the backend accepts it. An end posted in between is not
        // lost, as it waits in finished until update looks the id up.
        if (backend().play(candidate, fullPath, loop, volume)) {
            Instance inst;
            inst.file = file;
            inst.fullPath = fullPath;
            inst.loop = loop;
            inst.volume = volume;
            inst.duration = backend().duration(fullPath);
            state().instances[candidate] = std::move(inst);
            id = candidate;
        }
    }
    trace("audio.play", {{"file", file}, {"id", id}, {"loop", loop}, {"volume", volume}});
    return id;
}

void AudioEngine::stop(int id) {
    Instance* inst = find(id);
    if (!inst)
        return;
    trace("audio.stop", {{"file", inst->file}, {"id", id}});
    if (!inst->awaiting)
        backend().stop(id);
    // Must come last: inst points into the map and the trace above still reads from it.
    state().instances.erase(id);
}

void AudioEngine::stopAll() {
    trace("audio.stopAll");
    EngineState& s = state();
    // Looks at s.backend directly, because backend() would create one merely to stop nothing. Ends
    // already posted for these sounds stay queued, and update skips them as unknown ids.
    if (s.backend)
        for (auto& [id, inst] : s.instances)
            if (!inst.awaiting)
                s.backend->stop(id);
    s.instances.clear();
}

void AudioEngine::pause(int id) {
    Instance* inst = find(id);
    // A second pause is neither forwarded nor traced.
    if (!inst || inst->state != AudioState::Playing)
        return;
    trace("audio.pause", {{"file", inst->file}, {"id", id}});
    if (!inst->awaiting)
        backend().pause(id);
    // Set for a waiting sound too; filesArrived reads it to decide whether to pause after
    // starting.
    inst->state = AudioState::Paused;
}

void AudioEngine::pauseAll() {
    trace("audio.pauseAll");
    for (auto& [id, inst] : state().instances) {
        if (inst.state != AudioState::Playing)
            continue;
        if (!inst.awaiting)
            backend().pause(id);
        inst.state = AudioState::Paused;
    }
}

void AudioEngine::resume(int id) {
    Instance* inst = find(id);
    if (!inst || inst->state != AudioState::Paused)
        return;
    trace("audio.resume", {{"file", inst->file}, {"id", id}});
    if (!inst->awaiting)
        backend().resume(id);
    inst->state = AudioState::Playing;
}

// Also resumes sounds paused one by one through pause(id), since the state does not tell the two
// apart.
void AudioEngine::resumeAll() {
    trace("audio.resumeAll");
    for (auto& [id, inst] : state().instances) {
        if (inst.state != AudioState::Paused)
            continue;
        if (!inst.awaiting)
            backend().resume(id);
        inst.state = AudioState::Playing;
    }
}

void AudioEngine::setVolume(int id, float volume) {
    Instance* inst = find(id);
    if (!inst)
        return;
    volume = clampVolume(volume);
    trace("audio.volume", {{"file", inst->file}, {"id", id}, {"volume", volume}});
    if (!inst->awaiting)
        backend().setVolume(id, volume);
    // For a waiting sound this is the only effect; the stored value is handed to play on arrival.
    inst->volume = volume;
}

float AudioEngine::getVolume(int id) {
    Instance* inst = find(id);
    return inst ? inst->volume : 0.0f;
}

AudioState AudioEngine::getState(int id) {
    Instance* inst = find(id);
    return inst ? inst->state : AudioState::Error;
}

// A waiting sound reports kTimeUnknown until filesArrived has started it and asked the backend.
float AudioEngine::getDuration(int id) {
    Instance* inst = find(id);
    return inst ? inst->duration : kTimeUnknown;
}

void AudioEngine::setFinishCallback(int id, FinishCallback callback) {
    if (Instance* inst = find(id))
        inst->onFinish = std::move(callback);
}

// For a file on its way, true means only that the request was noted; the result of the later
// preload is not reported.
bool AudioEngine::preload(const std::string& file) {
    std::string fullPath = FileUtils::getInstance().fullPathForFilename(file);
    if (!fullPath.empty() && FileUtils::getInstance().isArriving(fullPath)) {
        state().preloadOnArrival.insert(fullPath);
        trace("audio.preload", {{"file", file}, {"ok", true}, {"arriving", true}});
        return true;
    }
    bool ok = !fullPath.empty() && backend().preload(fullPath);
    trace("audio.preload", {{"file", file}, {"ok", ok}});
    return ok;
}

void AudioEngine::uncache(const std::string& file) {
    std::string fullPath = FileUtils::getInstance().fullPathForFilename(file);
    if (fullPath.empty())
        return;
    trace("audio.uncache", {{"file", file}});
    EngineState& s = state();
    // The backend may free the decoded sound, so nothing may still be playing it.
    for (auto it = s.instances.begin(); it != s.instances.end();) {
        if (it->second.fullPath == fullPath) {
            // A waiting sound was never given to the backend, so dropping its entry is enough to
            // cancel it.
            if (!it->second.awaiting)
                backend().stop(it->first);
            it = s.instances.erase(it);
        } else {
            ++it;
        }
    }
    // Without this, a preload noted earlier would bring the file back into the cache on arrival.
    s.preloadOnArrival.erase(fullPath);
    backend().uncache(fullPath);
}

void AudioEngine::uncacheAll() {
    trace("audio.uncacheAll");
    stopAll();
    backend().uncacheAll();
}

void AudioEngine::end() {
    trace("audio.end");
    closeBackend();
}

bool AudioEngine::needsFrames() {
    {
        std::lock_guard lock(state().finishedMutex);
        if (!state().finished.empty())
            return true;
    }
    for (const auto& [h, fn] : state().listeners) {
        (void)fn;
        auto busy = state().listenerBusy.find(h);
        // A listener counts as idle only if it supplied a busy function and that returns false;
        // one busy listener is enough to ask for frames.
        if (busy == state().listenerBusy.end() || !busy->second || busy->second())
            return true;
    }
    return false;
}

void AudioEngine::update(double dt) {
    EngineState& s = state();
    // Advancing first lets a sound that ends within this dt have its callback in the same update,
    // if the backend posts from advance.
    if (s.backend)
        s.backend->advance(dt);

    std::vector<int> finished;
    {
        std::lock_guard lock(s.finishedMutex);
        // Takes the whole queue and releases the lock before any callback runs. postFinished locks
        // the same mutex, which is not recursive, so holding it across callbacks could deadlock.
        finished.swap(s.finished);
    }
    for (int id : finished) {
        auto it = s.instances.find(id);
        if (it == s.instances.end())
            continue;  // stopped or uncached before we got here
        Instance inst = std::move(it->second);
        // Erased before the callback, which therefore sees its own id as unknown and may change
        // the map freely.
        s.instances.erase(it);
        trace("audio.finish", {{"file", inst.file}, {"id", id}});
        // The callback may start, stop or end anything; nothing of ours is held across it.
        if (inst.onFinish)
            inst.onFinish(id, inst.file);
    }

    // Iterates over copied handles because listeners may add or remove others. One added during
    // this pass first runs in the next update; one removed before its turn is skipped.
    std::vector<int> handles;
    for (auto& [h, fn] : s.listeners) handles.push_back(h);
    for (int h : handles) {
        auto it = s.listeners.find(h);
        if (it == s.listeners.end())
            continue;
        auto fn = it->second;  // the listener may remove itself
        fn(dt);
    }
}

int AudioEngine::addFrameListener(std::function<void(double dt)> listener,
                                  std::function<bool()> busy) {
    // Handles start at 1 and are not reused, so 0 never names a listener.
    int h = state().nextListener++;
    state().listeners[h] = std::move(listener);
    state().listenerBusy[h] = std::move(busy);
    return h;
}

void AudioEngine::removeFrameListener(int handle) {
    state().listeners.erase(handle);
    state().listenerBusy.erase(handle);
}

void AudioEngine::setBackendFactory(BackendFactory factory) {
    // Stops and forgets all sounds, because they belong to the old backend. The new one is made by
    // the next call to backend().
    closeBackend();
    state().factory = std::move(factory);
}

void AudioEngine::postFinished(int id) {
    EngineState& s = state();
    std::function<void()> wake;
    {
        std::lock_guard lock(s.finishedMutex);
        s.finished.push_back(id);
        wake = s.wake;
    }
    // Called after the id is queued, so a woken runner finds it through needsFrames, and outside
    // the lock, so the handler may call back into the engine.
    if (wake)
        wake();
}

void AudioEngine::setWakeHandler(std::function<void()> wake) {
    EngineState& s = state();
    // postFinished copies the handler on another thread. One that copied the old handler just
    // before this change may still call it afterwards.
    std::lock_guard lock(s.finishedMutex);
    s.wake = std::move(wake);
}

}  // namespace mk
