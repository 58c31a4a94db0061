// SPDX-License-Identifier: MIT
#include "engine/backend/sdl/SdlThread.h"

#include <SDL.h>

namespace mk::sdl {

// Runs the work on an SDL thread through a pointer to this object, which the destructor keeps
// alive by joining.
SdlThread::SdlThread(const char* name, std::function<void()> work) : work_(std::move(work)) {
    thread_ = SDL_CreateThread(&SdlThread::run, name, this);
    if (!thread_)
        work_();
}

int SdlThread::run(void* self) {
    static_cast<SdlThread*>(self)->work_();
    return 0;
}

void SdlThread::join() {
    if (!thread_)
        return;
    SDL_WaitThread(thread_, nullptr);
    // Lets a later join return at once.
    thread_ = nullptr;
}

}  // namespace mk::sdl
