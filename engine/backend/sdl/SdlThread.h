// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

struct SDL_Thread;

namespace mk::sdl {

// A worker thread for work that calls SDL. SDL makes it, so that what SDL keeps per thread (the
// error text, the current GL context) is freed when the work ends. Where no thread can be made
// the work runs at once, on the caller's thread.
class SdlThread {
public:
    SdlThread() = default;
    SdlThread(const char* name, std::function<void()> work);
    ~SdlThread() { join(); }
    SdlThread(const SdlThread&) = delete;
    SdlThread& operator=(const SdlThread&) = delete;

    // Waits for the work to end; nothing when it has been waited for already.
    void join();

private:
    static int run(void* self);

    std::function<void()> work_;
    SDL_Thread* thread_ = nullptr;
};

}  // namespace mk::sdl
