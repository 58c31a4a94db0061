// SPDX-License-Identifier: MIT
#pragma once

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

// A fresh folder below the system's temporary directory, removed with the object.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "mk-test-XXXXXX").string();
        // mkdtemp replaces the X's inside tmpl itself and returns a pointer into it, so the name
        // is copied to path before tmpl goes.
        const char* made = ::mkdtemp(tmpl.data());
        if (!made)
            throw std::runtime_error("cannot make a folder like " + tmpl);
        path = made;
    }
    ~TempDir() {
        // With an error code remove_all reports failure instead of throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // A copy's destructor would remove the folder while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Only joins the names; no file is created.
    std::string file(const std::string& name) const { return (path / name).string(); }
};
