#include "engine/io/FileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/AppSetup.h"

namespace mk {

namespace fs = std::filesystem;

namespace {

bool isRegularFile(const std::string& p) {
    std::error_code ec;
    return !p.empty() && fs::is_regular_file(p, ec);
}

std::string joinPath(const std::string& a, const std::string& b) {
    if (a.empty())
        return b;
    if (a.back() == '/')
        return a + b;
    return a + "/" + b;
}

}  // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

void FileUtils::setResourceRoot(const std::string& dir) {
    resourceRoot_ = dir;
}

void FileUtils::addSearchPath(const std::string& path) {
    searchPaths_.push_back(path);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_ = paths;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty())
        return {};
    if (name.front() == '/')
        return isRegularFile(name) ? name : std::string{};
    for (const auto& sp : searchPaths_) {
        std::string base = sp.empty() || sp.front() != '/' ? joinPath(resourceRoot_, sp) : sp;
        std::string candidate = joinPath(base, name);
        if (isRegularFile(candidate))
            return candidate;
    }
    std::string direct = joinPath(resourceRoot_, name);
    if (isRegularFile(direct))
        return direct;
    return {};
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
    std::string dir = writablePath_;
    if (dir.empty()) {
        const std::string& folder = appSetup().dataFolder;
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        if (xdg && *xdg)
            dir = joinPath(xdg, folder);
        else if (home && *home)
            dir = joinPath(joinPath(home, ".local/share"), folder);
        else
            dir = "./" + folder + "-data";
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

void FileUtils::setWritablePath(const std::string& dir) {
    // Held absolute: a relative folder would otherwise be looked up through the search paths,
    // which hold a "data" folder of their own.
    std::error_code ec;
    writablePath_ = dir.empty() ? dir : fs::absolute(dir, ec).string();
    if (ec)
        writablePath_ = dir;
}

bool FileUtils::writeFileAtomically(const std::string& path, const std::string& bytes) {
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "%s: cannot write %s\n", appSetup().program.c_str(), tmp.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(::fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok)
        ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::remove(tmp.c_str());
        std::fprintf(stderr, "%s: writing %s failed; the previous file is kept\n",
                     appSetup().program.c_str(), path.c_str());
    }
    return ok;
}

}  // namespace mk
