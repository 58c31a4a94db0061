// SPDX-License-Identifier: MIT
#include "engine/backend/sdl/GlDriverWarmUp.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#endif

namespace mk::sdl {

namespace {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// Opened for the life of the process, as SDL and GLX open them again: the loader then hands
// back what it holds.
void* keep(const std::string& path) {
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

// Mesa's drivers are one file under many names (swrast_dri.so is in every install), looked for
// where Mesa looks: LIBGL_DRIVERS_PATH, else the dri folder beside Mesa's GLX library.
std::string mesaDriver(void* glx) {
    const char* paths = std::getenv("LIBGL_DRIVERS_PATH");
    std::error_code ec;
    if (paths && *paths) {
        std::istringstream list(paths);
        for (std::string dir; std::getline(list, dir, ':');)
            if (!dir.empty() && std::filesystem::exists(dir + "/swrast_dri.so", ec))
                return dir + "/swrast_dri.so";
        return {};
    }
    link_map* map = nullptr;
    if (!glx || dlinfo(glx, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return {};
    const auto file = std::filesystem::path(map->l_name).parent_path() / "dri" / "swrast_dri.so";
    return std::filesystem::exists(file, ec) ? file.string() : std::string();
}

void warmUp() {
    if (!keep("libGL.so.1"))
        return;
    void* glx = keep("libGLX_mesa.so.0");
    // The vendor driver that brings its own GL never loads Mesa's.
    std::error_code ec;
    if (!glx || std::filesystem::exists("/dev/nvidiactl", ec))
        return;
    if (const std::string driver = mesaDriver(glx); !driver.empty())
        keep(driver);
}
#endif

}  // namespace

GlDriverWarmUp::GlDriverWarmUp(RendererChoice choice) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (choice == RendererChoice::cpu || (choice == RendererChoice::automatic && noGpuDevice()))
        return;
    worker_ = std::thread(warmUp);
#else
    (void)choice;
#endif
}

GlDriverWarmUp::~GlDriverWarmUp() {
    if (worker_.joinable())
        worker_.join();
}

}  // namespace mk::sdl
