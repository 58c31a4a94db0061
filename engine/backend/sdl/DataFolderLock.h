// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace mk::sdl {

// An advisory lock on the data folder for the life of the program, so that two copies of the
// game never write the same save (the last writer would silently win). Other folders, such as
// a script run's own --data-dir, are not affected. On the web there is one page per folder and
// no lock.
class DataFolderLock {
public:
    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // False only when another process holds the folder. A folder that cannot be opened (a
    // file in its place, no such folder) is not locked and not refused: saving there fails
    // and says so on its own.
    bool acquire(const std::string& folder);

private:
    [[maybe_unused]] int fd_ = -1;  // unused on the web, which has no lock
};

}  // namespace mk::sdl
