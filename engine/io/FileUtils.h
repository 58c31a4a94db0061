// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Value.h"

namespace mk {

// File lookup with ordered search paths, whole-file reading and the writable directory.
// A bare name resolves to the first search path that holds it; an absolute path or one that
// exists relative to the resource root is taken as it is. Every path handed out (found
// files, the writable directory) is absolute, so it is never looked up a second time.
class FileUtils {
public:
    static FileUtils& getInstance();

    // Folder that relative search paths and names are resolved against (the asset tree).
    void setResourceRoot(const std::string& dir);
    const std::string& resourceRoot() const { return resourceRoot_; }

    void addSearchPath(const std::string& path);  // appended at the end
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    // A folder of variants (one language's pictures) below the resource root: for every
    // relative search path P, "<folder>/P/<name>" is tried before "P/<name>". "" for none.
    void setVariantFolder(const std::string& folder);
    const std::string& variantFolder() const { return variantFolder_; }
    // Changes whenever the root, the variant folder or the search paths do, so that callers may
    // keep what they resolved until then (fonts are looked up once, not once per text).
    std::uint64_t lookupGeneration() const { return lookupGeneration_; }

    // Files the host delivers after the start (a browser page fetches most of the pictures
    // and sounds after its first frame), as paths below the resource root with the pixel size
    // of each picture (0 x 0 for other files). Until one arrives it is found as if it were
    // there, so that a sprite is laid out at its size and a sound keeps its name, and it reads
    // as empty; `isArriving` tells callers to wait for it rather than take it as missing.
    // An absolute path is taken as it is.
    struct ArrivingFile {
        int width = 0;
        int height = 0;
    };
    void expectFiles(const std::vector<std::pair<std::string, ArrivingFile>>& files);
    // Takes the expected files that are now on disk as arrived and tells the listeners once
    // for all of them; returns how many arrived.
    std::size_t checkArrivals();
    // A full path (as fullPathForFilename gives) that is expected and not yet there.
    bool isArriving(const std::string& fullPath) const;
    // The expected file's picture size; false when the path is not arriving.
    bool arrivingSize(const std::string& fullPath, int& width, int& height) const;
    std::size_t arrivingCount() const;
    // Whether any file expected below that folder of the resource root ("fonts"), of those
    // whose names end in `suffix` (".ttf"; "" for all), has yet to arrive: what lays out a
    // screen (its fonts) is waited for before the screen is made.
    bool isArrivingBelow(const std::string& folder, const std::string& suffix = "") const;
    // Called on the thread that checks for arrivals, with the full paths that arrived.
    void addArrivalListener(std::function<void(const std::vector<std::string>&)> listener);

    // Full path of an existing file, or "" when no search path holds it.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    // Whole file as bytes; "" when missing or unreadable.
    std::string getStringFromFile(const std::string& name) const;
    std::string getDataFromFile(const std::string& name) const { return getStringFromFile(name); }

    // Writable directory, ending with '/'; created when missing.
    std::string getWritablePath() const;
    // The same folder, without making it.
    std::string writablePathFor() const;
    void setWritablePath(const std::string& dir);

    // Property lists (XML, version 1.0). A missing, malformed or non-plist file reads as an
    // empty map. Writing is atomic: the previous file survives any failure.
    ValueMap getValueMapFromFile(const std::string& path) const;
    bool writeValueMapToFile(const ValueMap& map, const std::string& path) const;

    // Writes bytes atomically (temporary file in the same folder, flush, rename). A failure
    // is told on stderr once per file and cause (the system's reason), and handed back in
    // `cause` when asked for.
    static bool writeFileAtomically(const std::string& path, const std::string& bytes,
                                    std::string* cause = nullptr);

    // Property-list writes into the writable directory since start (the save file): how many
    // succeeded, how many failed and the last reason, for a word on leaving.
    struct SaveWrites {
        int succeeded = 0;
        int failed = 0;
        std::string lastCause;
        bool lastFailed = false;  // the latest write failed: what it held is not on disk
        std::string lastFile;
    };
    const SaveWrites& saveWrites() const { return saveWrites_; }
    // For leaving: when the latest save failed (or none succeeded since start), the line that
    // says so (which file, why, and which folder to fix); "" when everything is on disk.
    std::string unsavedProgressWarning() const;

private:
    FileUtils() = default;
    std::string searchFor(const std::string& name) const;
    bool present(const std::string& path) const;
    std::string resourceRoot_;
    std::vector<std::string> searchPaths_;
    std::string variantFolder_;
    std::string writablePath_;
    std::uint64_t lookupGeneration_ = 0;
    mutable SaveWrites saveWrites_;
    // Names found through the search paths, valid for one lookup generation.
    mutable std::mutex foundMutex_;
    mutable std::unordered_map<std::string, std::string> found_;
    mutable std::uint64_t foundGeneration_ = 0;
    // Expected files by full path; read from decoding threads too.
    mutable std::mutex arrivingMutex_;
    std::unordered_map<std::string, ArrivingFile> arriving_;
    std::vector<std::function<void(const std::vector<std::string>&)>> arrivalListeners_;
};

// The property-list text itself, for callers that hold the bytes already (sprite sheets read
// through a search path, tests). A damaged document reads as an empty map. Invalid UTF-8 and
// characters XML cannot hold are replaced by U+FFFD (counted in `replaced`), so that what is
// read can always be written back; written text goes through the same rule, so reading,
// writing and reading again gives the same map.
// An integer beyond the 64-bit range reads as the nearest end (counted in `clamped`).
ValueMap plistFromString(std::string_view bytes, int* replaced = nullptr, int* clamped = nullptr);
// The same, reading in the bytes themselves rather than a copy: for a caller that has no more
// use for them (a large file then costs one buffer, not two).
ValueMap plistFromStringInPlace(std::string&& bytes, int* replaced = nullptr,
                                int* clamped = nullptr);
std::string plistToString(const ValueMap& map);
// Text as an XML element holds it: markup escaped, characters XML cannot hold left out.
std::string xmlText(const std::string& raw);

}  // namespace mk
