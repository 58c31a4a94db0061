// SPDX-License-Identifier: MIT
#include "engine/backend/sdl/DataFolderLock.h"

#if !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace mk::sdl {

DataFolderLock::~DataFolderLock() {
#if !defined(__EMSCRIPTEN__)
    if (fd_ >= 0)
        ::close(fd_);  // closing the last descriptor releases the lock
#endif
}

bool DataFolderLock::acquire(const std::string& folder) {
#if defined(__EMSCRIPTEN__)
    (void)folder;
    return true;
#else
    // The folder itself is locked, so no lock file is left behind; the lock goes with the
    // process however it ends.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    fd_ = fd;
    return true;
#endif
}

}  // namespace mk::sdl
