// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Texture.h"

namespace mk {

// Pictures by file name, decoded once through the media backend and shared by every sprite
// that shows them. A name is resolved through FileUtils' search paths.
class TextureCache {
public:
    static TextureCache& getInstance();

    ~TextureCache();

    // Null when the file is missing or cannot be decoded (or no decoder is installed). A
    // picture still being preloaded is waited for.
    TexturePtr addImage(const std::string& file);
    // Starts decoding pictures on worker threads (where the machine has threads; otherwise they
    // are decoded now): each becomes a texture of the cache, made on this thread, when it is
    // first asked for or when `finishPreloads` runs, so that a splash can show while they load.
    void preload(const std::vector<std::string>& files);
    // Starts decoding, on worker threads, pictures the first frame will show, before there is
    // anything to show them in (a window that is still opening): the first sprite to ask for
    // one takes it (waiting if need be). Unlike preloads they are not kept once nothing shows
    // them. Only where pictures are decoded ahead and there are threads; else nothing.
    void decodeAhead(const std::vector<std::string>& files);
    // The frames of a frame animation: where animations fetch the frames they show next on
    // worker threads (see prefetch), only sized from their headers and kept, so that the frames
    // of every animation are not all held decoded at once; elsewhere preloaded like any picture.
    void preloadFrames(const std::vector<std::string>& files);
    // Whether pictures are fetched ahead and let go (worker threads, decoding ahead on).
    bool streamsPictures() const;
    // Starts decoding, on a worker, the pixels of a picture read from a file that holds none
    // (nor any renderer's copy), so that the frame that first draws it finds them ready.
    void prefetch(const TexturePtr& texture);
    // Lets go of a picture's pixels and of the renderers' copies of them; they are decoded again
    // when it is next drawn (or fetched ahead). A picture that cannot be read again keeps them.
    void letGo(const TexturePtr& texture);
    // Pixels a prefetch decoded for the file at `path`, waiting for it if it is under way;
    // false when none was asked for (or it failed).
    bool takePrefetched(const std::string& path, Image& out);
    std::size_t prefetchesPending() const { return prefetched_.size(); }
    // Off (a headless run), a preload only sizes its pictures from their headers and keeps
    // them; each decodes when a frame first draws it, so pictures no shot shows cost nothing.
    void setDecodingAhead(bool ahead) { decodingAhead_ = ahead; }
    // Turns every finished preload into a texture; with `wait`, waits for the rest first.
    void finishPreloads(bool wait);
    std::size_t preloadsPending() const { return pending_.size(); }
    // Registers pixels under a key (render textures, tests).
    TexturePtr addImage(const Image& image, const std::string& key);
    TexturePtr getTextureForKey(const std::string& file) const;
    void removeTextureForKey(const std::string& file);
    void removeAllTextures();
    // Lets go of every picture read from a file that nothing outside the cache holds any
    // more, such as the pictures of a scene that was replaced; the next sprite to ask for one
    // reads it again. Preloaded pictures stay (they were loaded ahead so that showing them
    // never waits), and so do pixels registered under a key, which nothing could make again.
    // Returns how many pictures went.
    std::size_t removeUnusedTextures();
    std::size_t size() const { return textures_.size(); }

    // A picture whose file has not arrived yet (FileUtils::expectFiles) is a texture of its
    // size that draws nothing until the file is there. A node that skips drawing one notes it
    // here; the director holds the scene's time while a frame does so.
    void noteAwaitedDrawn() { awaitedDrawn_ = true; }
    // Whether a frame drew an awaited picture since the last call.
    bool takeAwaitedDrawn() { return std::exchange(awaitedDrawn_, false); }
    std::size_t awaitedCount() const;

private:
    struct Decoding;
    TextureCache();
    void arrived(const std::vector<std::string>& paths);
    // Each job on a worker thread (a few workers share a long list), or now without threads.
    static void runOnWorkers(std::vector<std::shared_ptr<Decoding>> jobs);
    void startDecoding(const std::vector<std::string>& files, bool keep);
    TexturePtr adopt(const std::string& file, const std::string& path, Decoding& job);
    std::map<std::string, TexturePtr> textures_;  // by the name asked for and by full path
    std::set<std::string> unreadable_;            // full paths that failed to decode
    // Texture paths `removeUnusedTextures` keeps: preloaded files and registered keys.
    std::set<std::string> kept_;
    // Preloads under way, by full path, with the names they were asked for.
    std::map<std::string, std::shared_ptr<Decoding>> pending_;
    // Pixels fetched ahead for textures that had let theirs go, by full path.
    std::map<std::string, std::shared_ptr<Decoding>> prefetched_;
    bool decodingAhead_ = true;
    // Textures made for files still on their way, by full path.
    std::map<std::string, std::weak_ptr<Texture>> awaited_;
    // Preloads asked for files still on their way, made when they arrive.
    std::set<std::string> preloadOnArrival_;
    bool awaitedDrawn_ = false;
};

// Decodes a picture file through the media backend; a failure (and any warning) is told on
// stderr as one line with the file's name. False when the picture cannot be shown. Safe to
// call from worker threads when the backend's decoder is.
bool decodeImageFile(const std::string& bytes, const std::string& name, Image& out);

}  // namespace mk
