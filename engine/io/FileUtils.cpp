// SPDX-License-Identifier: MIT
#include "engine/io/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "engine/base/AppSetup.h"

namespace mk {

namespace fs = std::filesystem;

namespace {

// A plain stat: lookups try every search path in turn, many times at a start.
bool isRegularFile(const std::string& p) {
    struct stat st {};
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string joinPath(const std::string& a, const std::string& b) {
    if (a.empty())
        return b;
    if (a.back() == '/')
        return a + b;
    return a + "/" + b;
}

std::string absolutePath(const std::string& p) {
    if (p.empty() || p.front() == '/')
        return p;
    std::error_code ec;
    std::string abs = fs::absolute(p, ec).lexically_normal().string();
    return ec ? p : abs;
}

}  // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

void FileUtils::setResourceRoot(const std::string& dir) {
    // Held absolute so that every path found through it is absolute too, and a found path
    // handed back (a texture's path, a sheet's folder) is never looked up a second time.
    resourceRoot_ = absolutePath(dir);
    ++lookupGeneration_;
}

void FileUtils::addSearchPath(const std::string& path) {
    // A second copy of a path could never be the first to hold a file: adding one again (a
    // second launch in one process) changes nothing.
    if (std::find(searchPaths_.begin(), searchPaths_.end(), path) != searchPaths_.end())
        return;
    searchPaths_.push_back(path);
    ++lookupGeneration_;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_ = paths;
    ++lookupGeneration_;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty())
        return {};
    if (name.front() == '/')
        return present(name) ? name : std::string{};
    // Where a name was found is kept until the root or the search paths change: a start
    // looks up the same sounds and pictures many times over, through every search path. The
    // file is still checked each time, so one removed since is looked for afresh.
    {
        std::lock_guard<std::mutex> lock(foundMutex_);
        if (foundGeneration_ != lookupGeneration_) {
            found_.clear();
            foundGeneration_ = lookupGeneration_;
        }
        auto it = found_.find(name);
        if (it != found_.end()) {
            if (present(it->second))
                return it->second;
            found_.erase(it);
        }
    }
    std::string path = searchFor(name);
    if (!path.empty()) {
        std::lock_guard<std::mutex> lock(foundMutex_);
        if (foundGeneration_ == lookupGeneration_)
            found_[name] = path;
    }
    return path;
}

void FileUtils::setVariantFolder(const std::string& folder) {
    variantFolder_ = folder;
    ++lookupGeneration_;
}

std::string FileUtils::searchFor(const std::string& name) const {
    for (const auto& sp : searchPaths_) {
        const bool relative = sp.empty() || sp.front() != '/';
        if (relative && !variantFolder_.empty()) {
            std::string variant =
                joinPath(joinPath(joinPath(resourceRoot_, variantFolder_), sp), name);
            if (present(absolutePath(variant)))
                return absolutePath(variant);
        }
        std::string base = relative ? joinPath(resourceRoot_, sp) : sp;
        std::string candidate = joinPath(base, name);
        if (present(absolutePath(candidate)))
            return absolutePath(candidate);
    }
    std::string direct = joinPath(resourceRoot_, name);
    if (present(absolutePath(direct)))
        return absolutePath(direct);
    return {};
}

bool FileUtils::present(const std::string& path) const {
    if (isRegularFile(path))
        return true;
    std::lock_guard<std::mutex> lock(arrivingMutex_);
    return !arriving_.empty() && arriving_.count(path) != 0;
}

void FileUtils::expectFiles(const std::vector<std::pair<std::string, ArrivingFile>>& files) {
    {
        std::lock_guard<std::mutex> lock(arrivingMutex_);
        for (const auto& [relative, file] : files) {
            if (relative.empty())
                continue;
            const std::string path = relative.front() == '/'
                                         ? relative
                                         : absolutePath(joinPath(resourceRoot_, relative));
            if (!isRegularFile(path))
                arriving_[path] = file;
        }
    }
    ++lookupGeneration_;
}

std::size_t FileUtils::checkArrivals() {
    std::vector<std::string> arrived;
    {
        std::lock_guard<std::mutex> lock(arrivingMutex_);
        for (auto it = arriving_.begin(); it != arriving_.end();) {
            if (isRegularFile(it->first)) {
                arrived.push_back(it->first);
                it = arriving_.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (arrived.empty())
        return 0;
    std::sort(arrived.begin(), arrived.end());
    // A listener may add another (the first use of a cache).
    for (std::size_t i = 0; i < arrivalListeners_.size(); ++i) {
        auto listener = arrivalListeners_[i];
        listener(arrived);
    }
    return arrived.size();
}

bool FileUtils::isArriving(const std::string& fullPath) const {
    std::lock_guard<std::mutex> lock(arrivingMutex_);
    return !arriving_.empty() && arriving_.count(fullPath) != 0;
}

bool FileUtils::arrivingSize(const std::string& fullPath, int& width, int& height) const {
    std::lock_guard<std::mutex> lock(arrivingMutex_);
    auto it = arriving_.find(fullPath);
    if (it == arriving_.end())
        return false;
    width = it->second.width;
    height = it->second.height;
    return true;
}

std::size_t FileUtils::arrivingCount() const {
    std::lock_guard<std::mutex> lock(arrivingMutex_);
    return arriving_.size();
}

bool FileUtils::isArrivingBelow(const std::string& folder, const std::string& suffix) const {
    std::string prefix = absolutePath(joinPath(resourceRoot_, folder));
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    std::lock_guard<std::mutex> lock(arrivingMutex_);
    for (const auto& [path, file] : arriving_)
        if (path.size() >= prefix.size() + suffix.size() &&
            path.compare(0, prefix.size(), prefix) == 0 &&
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    return false;
}

void FileUtils::addArrivalListener(std::function<void(const std::vector<std::string>&)> listener) {
    arrivalListeners_.push_back(std::move(listener));
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty())
        return {};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string FileUtils::getWritablePath() const {
    std::string dir = writablePathFor();
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

std::string FileUtils::writablePathFor() const {
    std::string dir = writablePath_;
    if (dir.empty()) {
        const std::string& folder = appSetup().dataFolder;
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        // A relative XDG_DATA_HOME is invalid by its own rules and ignored.
        if (xdg && *xdg == '/')
            dir = joinPath(xdg, folder);
        else if (home && *home)
            dir = joinPath(joinPath(home, ".local/share"), folder);
        else
            dir = folder + "-data";
        // Absolute, or the save file would be looked up through the search paths and not
        // found, and a good save set aside as unreadable at every start.
        dir = absolutePath(dir);
    }
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

void FileUtils::setWritablePath(const std::string& dir) {
    // Held absolute: a relative folder would otherwise be looked up through the search paths,
    // which hold a "data" folder of their own.
    writablePath_ = absolutePath(dir);
}

namespace {

std::mutex reportedMutex;
std::set<std::string> reportedFailures;  // "path\ncause", told once each

// One line per file and cause: a save point that fails the same way every minute says so
// once. A success makes the next failure news again.
void reportWriteFailure(const std::string& path, const std::string& cause) {
    std::lock_guard<std::mutex> lock(reportedMutex);
    if (reportedFailures.insert(path + "\n" + cause).second)
        std::fprintf(stderr, "%s: cannot write %s: %s%s\n", appSetup().program.c_str(),
                     path.c_str(), cause.c_str(),
                     isRegularFile(path) ? "; the previous file is kept" : "");
}

void forgetWriteFailures(const std::string& path) {
    std::lock_guard<std::mutex> lock(reportedMutex);
    for (auto it = reportedFailures.lower_bound(path + "\n");
         it != reportedFailures.end() && it->compare(0, path.size() + 1, path + "\n") == 0;)
        it = reportedFailures.erase(it);
}

// The rename is only lasting once the folder's entry is on disk too: without this a power cut
// can bring back the old file (or none) although the write was reported done.
void syncFolderOf(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    const std::string dir = parent.empty() ? "." : parent.string();
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);  // some file systems refuse it on folders; the rename itself has happened
    ::close(fd);
}

}  // namespace

bool FileUtils::writeFileAtomically(const std::string& path, const std::string& bytes,
                                    std::string* cause) {
    // The temporary file is made afresh and never followed: a link or a file planted under
    // its name (a folder others can write to) is left alone and another name is taken.
    const std::string stem = path + ".tmp" + std::to_string(::getpid());
    std::string tmp = stem;
    int fd = -1;
    for (int n = 1; fd < 0; ++n) {
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST || n > 100)
            break;
        tmp = stem + "-" + std::to_string(n);
    }
    std::string why;
    if (fd < 0) {
        why = std::strerror(errno);
    } else {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                why = std::strerror(w < 0 ? errno : EIO);
                break;
            }
            done += static_cast<size_t>(w);
        }
        if (why.empty() && ::fsync(fd) != 0)
            why = std::strerror(errno);
        if (::close(fd) != 0 && why.empty())
            why = std::strerror(errno);
        if (why.empty() && std::rename(tmp.c_str(), path.c_str()) != 0)
            why = std::strerror(errno);
        if (!why.empty())
            std::remove(tmp.c_str());
        else
            syncFolderOf(path);
    }
    if (cause)
        *cause = why;
    if (!why.empty()) {
        reportWriteFailure(path, why);
        return false;
    }
    forgetWriteFailures(path);
    return true;
}

}  // namespace mk
