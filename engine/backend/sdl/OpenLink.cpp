// SPDX-License-Identifier: MIT
#include "engine/backend/sdl/OpenLink.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mk::sdl {

namespace {

bool startsWithNoCase(const std::string& s, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return true;
}

// Whether PATH holds the program, so that a desktop without a link launcher is told apart
// from one whose launcher started: the launcher's own exit status is never waited for.
bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path)
        return false;
    char candidate[4096];
    for (const char* dir = path;; ++dir) {
        const char* end = std::strchr(dir, ':');
        const int length = static_cast<int>(end ? end - dir : std::strlen(dir));
        // An empty entry is the working folder.
        const int n = length == 0 ? std::snprintf(candidate, sizeof candidate, "./%s", program)
                                  : std::snprintf(candidate, sizeof candidate, "%.*s/%s", length,
                                                  dir, program);
        if (n > 0 && static_cast<size_t>(n) < sizeof candidate && ::access(candidate, X_OK) == 0)
            return true;
        if (!end)
            return false;
        dir = end;
    }
}

}  // namespace

bool isOpenableLink(const std::string& url) {
    size_t schemeLength = 0;
    if (startsWithNoCase(url, "http://"))
        schemeLength = 7;
    else if (startsWithNoCase(url, "https://"))
        schemeLength = 8;
    else
        return false;
    if (url.size() == schemeLength || url.size() > 4096)
        return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f)
            return false;
    return true;
}

bool openLinkWithDesktop(const std::string& url) {
    if (!isOpenableLink(url) || !onPath("xdg-open"))
        return false;
    // Two forks, so that the launcher is adopted by init and never lingers as a zombie of
    // the game; the middle process is reaped here at once.
    pid_t middle = fork();
    if (middle < 0)
        return false;
    if (middle == 0) {
        pid_t launcher = fork();
        if (launcher == 0) {
            char program[] = "xdg-open";
            char* argv[] = {program, const_cast<char*>(url.c_str()), nullptr};
            execvp(program, argv);
            _exit(127);
        }
        _exit(launcher < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace mk::sdl
