// SPDX-License-Identifier: MIT
// A scripted menu session in script mode (the title's mode list, data, settings and help
// opened and closed five times, then the start's cross-fade into the game and its swipe menu):
// the CPU time of the whole run against a run that starts, shows the splash for a second (which
// decodes its preloaded pictures on workers from its second frame) and quits, in the same
// benchmark run. The difference is what the session itself costs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string sessionScript() {
    std::string s = "wait 5\ntap 288 433\nwait 1.6\n";
    for (int i = 0; i < 5; ++i)
        for (int tag : {7, 8, 3, 6})
            s += "tapnode #" + std::to_string(tag) + "\nwait 1.2\nkey back\nwait 1.2\n";
    s += "tap 288 440\nwait 1.5\nswipe 288 985 288 700 0.2\nwait 1.2\nkey back\nwait 1\n"
         "key back\nwait 2\nquit\n";
    return s;
}

// CPU seconds (user and system) of one run of the game under `script`.
double runCpuSeconds(const fs::path& dir, const std::string& script) {
    fs::remove_all(dir / "data");
    pid_t child = fork();
    if (child == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(MK_GAME_EXE, MK_GAME_EXE, "--headless", "--seed", "7", "--script", script.c_str(),
              "--data-dir", (dir / "data").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_MenuSession(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("mk-menu-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "quit.txt") << "wait 1\nquit\n";
    std::ofstream(dir / "menu.txt") << sessionScript();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    double quit = 0, menu = 0;
    for (auto _ : state) {
        const double q = runCpuSeconds(dir, (dir / "quit.txt").string());
        const double m = runCpuSeconds(dir, (dir / "menu.txt").string());
        if (q < 0 || m < 0) {
            state.SkipWithError("movrik-kota did not exit cleanly");
            break;
        }
        quit += q;
        menu += m;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["start_splash_quit_cpu_ms"] = 1000 * quit / n;
    state.counters["session_cpu_ms"] = 1000 * menu / n;
    state.counters["session_only_cpu_ms"] = 1000 * (menu - quit) / n;
    fs::remove_all(dir);
}
BENCHMARK(BM_MenuSession)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace
