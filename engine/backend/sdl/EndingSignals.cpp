// SPDX-License-Identifier: MIT
#include "engine/backend/sdl/EndingSignals.h"

#include <signal.h>
#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include <cstdio>
#include <cstdlib>

#include "engine/base/AppSetup.h"
#include "engine/io/FileUtils.h"

namespace mk::sdl {

namespace {

volatile sig_atomic_t caught = 0;

void noteSignal(int sig) {
    if (caught == 0)
        caught = sig;
}

#if !defined(__EMSCRIPTEN__)
std::function<void()>& lostDisplayWork() {
    static std::function<void()> work;
    return work;
}

// Xlib's handler type; the display is not used.
using IoErrorHandler = int (*)(void*);

[[noreturn]] int displayLost(void*) {
    std::fprintf(stderr, "%s: the connection to the display was lost; saving and ending\n",
                 appSetup().program.c_str());
    // Once is enough: whatever the saving touches must not bring us back here.
    std::function<void()> work = std::move(lostDisplayWork());
    lostDisplayWork() = nullptr;
    if (work)
        work();
    if (std::string unsaved = FileUtils::getInstance().unsavedProgressWarning(); !unsaved.empty())
        std::fprintf(stderr, "%s: %s\n", appSetup().program.c_str(), unsaved.c_str());
    std::fflush(nullptr);
    // Nothing more may talk to the dead connection: no exit handlers, no destructors.
    std::_Exit(1);
}
#endif

}  // namespace

void catchEndingSignals(bool termAndInt) {
    struct sigaction sa {};
    sa.sa_handler = noteSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &sa, nullptr);
    if (termAndInt) {
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
    }
}

int endingSignal() {
    return caught;
}

void onLostDisplay(std::function<void()> beforeExit) {
#if !defined(__EMSCRIPTEN__)
    // The window system's library is the one SDL loaded; it is not linked here, so a program
    // on another window system does not need it.
    void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11)
        return;
    using Setter = IoErrorHandler (*)(IoErrorHandler);
    auto set = reinterpret_cast<Setter>(::dlsym(x11, "XSetIOErrorHandler"));
    if (set) {
        lostDisplayWork() = std::move(beforeExit);
        set(displayLost);
    }
    ::dlclose(x11);
#else
    (void)beforeExit;
#endif
}

}  // namespace mk::sdl
