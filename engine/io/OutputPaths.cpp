// SPDX-License-Identifier: MIT
#include "engine/io/OutputPaths.h"

#include <sys/stat.h>

#include <filesystem>

namespace mk {

namespace fs = std::filesystem;

namespace {

struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    bool exists = false;
    bool operator==(const Identity& o) const {
        return exists && o.exists && dev == o.dev && ino == o.ino;
    }
};

Identity identityOf(const fs::path& p) {
    struct stat st {};
    Identity id;
    if (!p.empty() && ::stat(p.c_str(), &st) == 0) {
        id.dev = st.st_dev;
        id.ino = st.st_ino;
        id.exists = true;
    }
    return id;
}

// The folder a path names its file in ("." for a bare name).
fs::path folderOf(const fs::path& p) {
    return p.has_parent_path() ? p.parent_path() : fs::path(".");
}

bool sameFile(const fs::path& a, const fs::path& b) {
    if (a.empty() || b.empty())
        return false;
    const Identity ia = identityOf(a), ib = identityOf(b);
    if (ia.exists && ib.exists)
        return ia == ib;
    // Not there yet: the same name in the same folder is the same file to be.
    return a.filename() == b.filename() && identityOf(folderOf(a)) == identityOf(folderOf(b));
}

bool insideFolder(const fs::path& p, const fs::path& folder) {
    const Identity target = identityOf(folder);
    if (!target.exists)
        return false;
    std::error_code ec;
    fs::path at = fs::weakly_canonical(fs::absolute(p, ec), ec);
    if (ec)
        return false;
    // Every folder above the output (as the system resolves it), up to the root.
    for (fs::path up = at;; up = up.parent_path()) {
        if (identityOf(up) == target)
            return true;
        if (up == up.parent_path())
            return false;
    }
}

}  // namespace

std::string protectedTarget(const std::string& output, const ProtectedFiles& files) {
    const fs::path out(output);
    if (sameFile(out, files.script))
        return "the script being run (" + files.script + ")";
    for (const std::string& saveFile : files.saveFiles) {
        if (sameFile(out, saveFile))
            return "the save file (" + saveFile + ")";
        const fs::path save(saveFile);
        const std::string tmp = save.filename().string() + ".tmp";
        if (out.filename().string().rfind(tmp, 0) == 0 &&
            identityOf(folderOf(out)) == identityOf(folderOf(save)))
            return "the save file's temporary file (" + saveFile + ".tmp...)";
    }
    if (!files.assets.empty() && insideFolder(out, files.assets))
        return "a file in the asset folder (" + files.assets + ")";
    return {};
}

}  // namespace mk
