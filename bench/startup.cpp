// SPDX-License-Identifier: MIT
// Start-up cost of the whole program: `movrik-kota --headless` with a script of only `quit`,
// from the process start to its exit (loading the assets, the save file, the first scene).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

void BM_HeadlessStartToQuit(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("mk-startup-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string script = (dir / "quit.txt").string();
    std::ofstream(script) << "quit\n";
    std::string data = (dir / "data").string();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (auto _ : state) {
        pid_t child = fork();
        if (child == 0) {
            int null = ::open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl(MK_GAME_EXE, MK_GAME_EXE, "--headless", "--script", script.c_str(), "--data-dir",
                  data.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("movrik-kota did not exit cleanly");
            break;
        }
    }
    fs::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_HeadlessStartToQuit)->Unit(benchmark::kMillisecond)->UseRealTime();
