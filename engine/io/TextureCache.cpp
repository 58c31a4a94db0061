// SPDX-License-Identifier: MIT
#include "engine/io/TextureCache.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#if MK_HAVE_THREADS
#include <thread>
#endif

#include "engine/base/AppSetup.h"
#include "engine/io/DecodedPictureStore.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"

namespace mk {

namespace {

// Tells what is wrong with a picture (or what the decoder warned of) on one line with the
// file's name.
bool told(bool ok, bool empty, std::string problem, const std::string& name) {
    if (!ok && problem.empty())
        problem = empty ? "empty or unreadable file" : "cannot be decoded";
    if (!problem.empty())
        std::fprintf(stderr, "%s: picture %s: %s%s\n", appSetup().program.c_str(), name.c_str(),
                     problem.c_str(), ok ? "" : "; shown as missing");
    return ok;
}

bool probeImageFile(const std::string& bytes, const std::string& name, int& width, int& height) {
    std::string problem;
    bool ok = !bytes.empty() && mediaServices().probeImage(bytes, width, height, problem) &&
              width > 0 && height > 0;
    return told(ok, bytes.empty(), problem, name);
}

// A picture file's bytes to pixels; an empty file, a missing decoder or an empty picture fail.
bool decodeBytes(const std::string& bytes, Image& out, std::string& problem) {
    auto& decode = mediaServices().decodeImage;
    return decode && !bytes.empty() && decode(bytes, out, problem) && !out.empty();
}

// A picture file to pixels: read from the store of decoded pictures where it holds the file as
// it is now, else decoded (and stored). `empty` tells a file that could not be read.
bool decodePath(const std::string& path, Image& out, std::string& problem, bool& empty) {
    empty = false;
    if (!mediaServices().decodeImage)
        return false;
    if (DecodedPictureStore::load(path, out))
        return true;
    const std::string bytes = FileUtils::getInstance().getDataFromFile(path);
    empty = bytes.empty();
    if (!decodeBytes(bytes, out, problem))
        return false;
    DecodedPictureStore::store(path, out);
    return true;
}

// Decodes the file again for a texture whose renderer freed its pixels (or takes what a
// prefetch decoded); what went wrong was told when the picture was first loaded.
Texture::Reload reloadFrom(const std::string& path) {
    return [path](Image& out) {
        if (TextureCache::getInstance().takePrefetched(path, out))
            return true;
        std::string problem;
        bool empty = false;
        return decodePath(path, out, problem, empty);
    };
}

// The first decoding of a picture loaded by its size alone: damage in its pixel data shows
// only now, and is told once (the picture is then transparent); later ones are quiet.
Texture::Reload firstDecodeFrom(const std::string& path) {
    auto quiet = reloadFrom(path);
    return [path, quiet, first = true](Image& out) mutable {
        if (!first)
            return quiet(out);
        first = false;
        if (TextureCache::getInstance().takePrefetched(path, out))
            return true;
        std::string problem;
        bool empty = false;
        const bool ok = decodePath(path, out, problem, empty);
        // Its warnings were told with the header.
        return ok || told(false, empty, problem, path);
    };
}

}  // namespace

bool decodeImageFile(const std::string& bytes, const std::string& name, Image& out) {
    if (!mediaServices().decodeImage)
        return false;
    std::string problem;
    const bool ok = decodeBytes(bytes, out, problem);
    return told(ok, bytes.empty(), problem, name);
}

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

TextureCache::TextureCache() {
    FileUtils::getInstance().addArrivalListener(
        [this](const std::vector<std::string>& paths) { arrived(paths); });
}

void TextureCache::arrived(const std::vector<std::string>& paths) {
    std::vector<std::string> preloads;
    for (const std::string& path : paths) {
        if (auto it = awaited_.find(path); it != awaited_.end()) {
            if (TexturePtr texture = it->second.lock())
                texture->pixelsArrived();
            awaited_.erase(it);
        }
        if (preloadOnArrival_.erase(path))
            preloads.push_back(path);
    }
    // Decoded ahead as they would have been had they been there at the start.
    if (!preloads.empty())
        preload(preloads);
}

std::size_t TextureCache::awaitedCount() const {
    std::size_t n = 0;
    for (const auto& [path, texture] : awaited_) n += texture.expired() ? 0 : 1;
    return n;
}

// One picture read and decoded off the main thread; `done` is set under the mutex.
struct TextureCache::Decoding {
    std::vector<std::string> names;
    std::string path;
    std::uint64_t asked = 0;  // order of prefetches
    Image image;
    bool ok = false;
    bool done = false;
    std::mutex mutex;
    std::condition_variable finished;

    void run() {
        Image decoded;
        std::string problem;
        bool empty = false;
        const bool good = mediaServices().decodeImage &&
                          told(decodePath(path, decoded, problem, empty), empty, problem, path);
        std::lock_guard<std::mutex> lock(mutex);
        image = std::move(decoded);
        ok = good;
        done = true;
        finished.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [this] { return done; });
    }
    bool isDone() {
        std::lock_guard<std::mutex> lock(mutex);
        return done;
    }
};

TextureCache::~TextureCache() {
    finishPreloads(true);
    for (auto& [path, job] : prefetched_) job->wait();
}

bool TextureCache::streamsPictures() const {
    return MK_HAVE_THREADS && decodingAhead_;
}

void TextureCache::preloadFrames(const std::vector<std::string>& files) {
    if (!streamsPictures()) {
        preload(files);
        return;
    }
    const bool ahead = decodingAhead_;
    decodingAhead_ = false;
    preload(files);
    decodingAhead_ = ahead;
}

void TextureCache::prefetch(const TexturePtr& texture) {
    if (!streamsPictures() || !texture || !texture->canReload() || !texture->pixelsReleased() ||
        texture->backendData() || texture->awaited())
        return;
    const std::string& path = texture->path();
    if (prefetched_.count(path) || pending_.count(path))
        return;
    // Fetches nobody took (an animation that never started) are held only up to a few.
    constexpr std::size_t kMostPrefetched = 6;
    if (prefetched_.size() >= kMostPrefetched)
        prefetched_.erase(std::min_element(
            prefetched_.begin(), prefetched_.end(),
            [](const auto& a, const auto& b) { return a.second->asked < b.second->asked; }));
    static std::uint64_t asked = 0;
    auto job = std::make_shared<Decoding>();
    job->path = path;
    job->asked = ++asked;
    prefetched_[path] = job;
    runOnWorkers({job});
}

void TextureCache::letGo(const TexturePtr& texture) {
    if (!streamsPictures() || !texture || !texture->canReload())
        return;
    // A fetch under way finishes on its worker and is dropped there.
    prefetched_.erase(texture->path());
    texture->releaseBackendData();
    texture->releasePixels();
}

bool TextureCache::takePrefetched(const std::string& path, Image& out) {
    auto it = prefetched_.find(path);
    if (it == prefetched_.end())
        return false;
    std::shared_ptr<Decoding> job = it->second;
    prefetched_.erase(it);
    job->wait();
    if (!job->ok)
        return false;
    out = std::move(job->image);
    return true;
}

void TextureCache::preload(const std::vector<std::string>& files) {
    startDecoding(files, true);
}

void TextureCache::decodeAhead(const std::vector<std::string>& files) {
    if (streamsPictures())
        startDecoding(files, false);
}

void TextureCache::startDecoding(const std::vector<std::string>& files, bool keep) {
    std::vector<std::shared_ptr<Decoding>> jobs;
    for (const std::string& file : files) {
        if (file.empty())
            continue;
        if (auto it = textures_.find(file); it != textures_.end()) {
            if (keep)
                kept_.insert(it->second->path());
            continue;
        }
        const std::string path = FileUtils::getInstance().fullPathForFilename(file);
        if (path.empty() || unreadable_.count(path))
            continue;
        if (keep)
            kept_.insert(path);
        if (FileUtils::getInstance().isArriving(path)) {
            if (keep)
                preloadOnArrival_.insert(path);
            continue;
        }
        if (textures_.count(path))
            continue;
        if (!decodingAhead_) {
            addImage(file);
            continue;
        }
        auto& job = pending_[path];
        if (!job) {
            job = std::make_shared<Decoding>();
            job->path = path;
            jobs.push_back(job);
        }
        job->names.push_back(file);
    }
    runOnWorkers(std::move(jobs));
}

// Each picture is one job, so that big and small ones even out among the workers.
void TextureCache::runOnWorkers(std::vector<std::shared_ptr<Decoding>> jobs) {
    if (jobs.empty())
        return;
#if MK_HAVE_THREADS
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t workers = std::min<std::size_t>(jobs.size(), std::min(8u, cores));
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    for (std::size_t w = 0; w < workers; ++w)
        std::thread([jobs, next] {
            for (std::size_t i; (i = next->fetch_add(1)) < jobs.size();) jobs[i]->run();
        }).detach();
#else
    for (auto& job : jobs) job->run();
#endif
}

TexturePtr TextureCache::adopt(const std::string& file, const std::string& path, Decoding& job) {
    job.wait();
    if (!job.ok) {
        unreadable_.insert(path);
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(std::move(job.image), path, 1.0f, reloadFrom(path));
    textures_[path] = texture;
    for (const std::string& name : job.names) textures_[name] = texture;
    textures_[file] = texture;
    return texture;
}

void TextureCache::finishPreloads(bool wait) {
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (!wait && !it->second->isDone()) {
            ++it;
            continue;
        }
        std::shared_ptr<Decoding> job = it->second;
        const std::string path = it->first;
        it = pending_.erase(it);
        adopt(path, path, *job);
    }
}

TexturePtr TextureCache::addImage(const std::string& file) {
    if (file.empty())
        return nullptr;
    if (auto it = textures_.find(file); it != textures_.end())
        return it->second;
    std::string path = FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty())
        return nullptr;
    if (auto it = textures_.find(path); it != textures_.end()) {
        textures_[file] = it->second;
        return it->second;
    }
    if (auto it = pending_.find(path); it != pending_.end()) {
        std::shared_ptr<Decoding> job = it->second;
        pending_.erase(it);
        return adopt(file, path, *job);
    }
    // A picture that cannot be shown is told once and not read again for every sprite that
    // asks for it.
    if (unreadable_.count(path))
        return nullptr;
    if (int width = 0, height = 0;
        FileUtils::getInstance().arrivingSize(path, width, height) && width > 0 && height > 0) {
        auto texture = std::make_shared<Texture>(width, height, path, firstDecodeFrom(path));
        texture->setAwaited();
        awaited_[path] = texture;
        textures_[path] = texture;
        textures_[file] = texture;
        return texture;
    }
    std::string bytes = FileUtils::getInstance().getDataFromFile(path);
    TexturePtr texture;
    if (mediaServices().probeImage) {
        // Layout needs only the size; the pixels are decoded when a frame first draws them,
        // so a picture that only frames nobody draws show (a headless run) is never decoded.
        int width = 0, height = 0;
        if (!probeImageFile(bytes, path, width, height)) {
            unreadable_.insert(path);
            return nullptr;
        }
        texture = std::make_shared<Texture>(width, height, path, firstDecodeFrom(path));
    } else {
        Image image;
        if (!decodeImageFile(bytes, path, image)) {
            unreadable_.insert(path);
            return nullptr;
        }
        texture = std::make_shared<Texture>(std::move(image), path, 1.0f, reloadFrom(path));
    }
    textures_[path] = texture;
    textures_[file] = texture;
    return texture;
}

TexturePtr TextureCache::addImage(const Image& image, const std::string& key) {
    if (image.empty())
        return nullptr;
    auto texture = std::make_shared<Texture>(image, key);
    textures_[key] = texture;
    kept_.insert(key);
    return texture;
}

TexturePtr TextureCache::getTextureForKey(const std::string& file) const {
    auto it = textures_.find(file);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& file) {
    TexturePtr t = getTextureForKey(file);
    if (!t)
        return;
    for (auto it = textures_.begin(); it != textures_.end();)
        it = it->second == t ? textures_.erase(it) : std::next(it);
    kept_.erase(t->path());
}

void TextureCache::removeAllTextures() {
    finishPreloads(true);
    prefetched_.clear();
    textures_.clear();
    unreadable_.clear();
    kept_.clear();
}

std::size_t TextureCache::removeUnusedTextures() {
    // A texture is held by its entries here (one a name it was asked by) and by whatever
    // shows it; when its entries are all that hold it, nothing shows it.
    std::map<const Texture*, long> entries;
    for (const auto& [name, texture] : textures_) ++entries[texture.get()];
    std::set<const Texture*> unused;
    for (const auto& [name, texture] : textures_)
        if (entries[texture.get()] == texture.use_count() && !kept_.count(texture->path()))
            unused.insert(texture.get());
    for (auto it = textures_.begin(); it != textures_.end();)
        it = unused.count(it->second.get()) ? textures_.erase(it) : std::next(it);
    return unused.size();
}

}  // namespace mk
