// SPDX-License-Identifier: MIT
#include "game/app/OddsLabCommand.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#if !defined(__EMSCRIPTEN__)
#include <pty.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/play/OddsLab.h"
#include "game/play/OddsReport.h"
#include "tests/support/ReadFile.h"

TEST(OddsLab, CommandLine) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* needle;  // in the output (status 0) or the error (status 2)
    } cases[] = {
        {{"--simulate", "5", "--games", "2000", "--seed", "9"}, 0, "Odds laboratory: mode 5"},
        {{"--headless", "--simulate", "18", "--games", "3000", "--seed", "1", "--json"},
         0,
         "\"challengesFinished\":"},
        {{"--simulate", "19", "--games", "10"}, 2, "mode id 0 to 18"},
        {{"--simulate", "-1", "--games", "10"}, 2, "mode id"},
        {{"--simulate", "3"}, 2, "--games"},
        {{"--simulate", "3", "--games", "0"}, 2, "from 1 to 1000000000000"},
        {{"--simulate", "3", "--games", "1000000000001"}, 2, "from 1 to 1000000000000"},
        {{"--simulate", "3", "--games", "1e6"}, 2, "number of games"},
        {{"--simulate", "3", "--games", "10", "--frobnicate"}, 2, "unknown argument"},
        {{"--simulate", "5", "--games", "2000", "--seed", "9", "--threads", "3"}, 0, "3 threads"},
        {{"--simulate", "5", "--games", "2", "--threads", "8"}, 0, "2 threads"},
        {{"--simulate", "5", "--games", "20", "--threads", "0"}, 2, "--threads"},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(runOddsLab(c.args, out, err), c.status) << err.str();
        EXPECT_NE((c.status ? err : out).str().find(c.needle), std::string::npos)
            << out.str() << err.str();
    }
    EXPECT_TRUE(wantsOddsLab({"--seed", "1", "--simulate", "0"}));
    EXPECT_FALSE(wantsOddsLab({"--headless"}));
}

// The progress count is read while the threads play: counting must change nothing they draw,
// in a fixed mode or in STEP-UP, on one thread or in parts over several, and must come to the
// games asked for.
TEST(OddsLab, CountingTheGamesChangesNoResult) {
    const struct {
        int mode;
        std::uint64_t games;
        int threads;
    } cases[] = {
        {16, 3 * kPlayedStep + 12345, 1},
        {0, 6000000, 3},  // several parts a stream
        {18, 2 * kPlayedStep + 7, 1},
        {18, 6000000, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        std::atomic<std::uint64_t> played{0};
        OddsLabReport counted = runOddsSimulation(c.mode, c.games, 77, 0.99, c.threads, &played);
        OddsLabReport plain = runOddsSimulation(c.mode, c.games, 77, 0.99, c.threads);
        EXPECT_EQ(played.load(), c.games);
        counted.seconds = plain.seconds = 0;
        std::ostringstream a, b;
        printOddsReportJson(counted, a);
        printOddsReportJson(plain, b);
        EXPECT_EQ(a.str(), b.str());
    }
}

#if !defined(__EMSCRIPTEN__)
namespace {

// The program's standard output and, read from a pseudo-terminal when `terminal` (else from a
// file), its standard error; the status in `status`.
std::string runLab(const std::vector<std::string>& args, bool terminal, std::string& err,
                   int& status) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("mk-lab-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    int master = -1, slave = -1;
    if (terminal && ::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return "openpty failed";
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd =
            terminal ? slave
                     : ::open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(MK_GAME_EXE)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(MK_GAME_EXE, argv.data());
        ::_exit(127);
    }
    err.clear();
    if (terminal) {
        ::close(slave);
        char buf[4096];
        // Read to the end: once the program has gone, the master reads EIO.
        for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;)
            err.append(buf, static_cast<size_t>(n));
        ::close(master);
    }
    int raw = 0;
    ::waitpid(child, &raw, 0);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (!terminal)
        err = readFile(dir / "err.txt");
    std::string out = readFile(dir / "out.txt");
    fs::remove_all(dir);
    return out;
}

}  // namespace

// A run of some seconds shows its progress on a terminal, one line written over in place and
// cleared at the end, and nothing when standard error is a file; the report is the same.
TEST(OddsLab, ALongRunShowsItsProgressOnlyOnATerminal) {
    // Some three seconds on one thread, as fast as this build plays here: the line starts
    // after two. On a loaded machine the speed can change many times over between the probe
    // and the run, so a run too short to show anything is played again with twice the games.
    const OddsLabReport probe = runOddsSimulation(16, std::uint64_t{1} << 24, 5, 0.99, 1);
    auto games = static_cast<std::uint64_t>(3.0 * (1 << 24) / std::max(probe.seconds, 1e-3));
    auto argsFor = [](std::uint64_t n) {
        return std::vector<std::string>{"--simulate",      "16",     "--games",
                                        std::to_string(n), "--seed", "5",
                                        "--threads",       "1",      "--json"};
    };
    std::string err, onTerminal;
    int status = -1;
    for (int attempt = 0; attempt < 4; ++attempt, games *= 2) {
        onTerminal = runLab(argsFor(games), true, err, status);
        ASSERT_EQ(status, 0) << err;
        if (!err.empty())
            break;  // `games` stays those of the run that showed its progress
    }
    EXPECT_NE(err.find("\rmovrik-kota: "), std::string::npos) << err;
    EXPECT_NE(err.find(" games, "), std::string::npos) << err;
    EXPECT_NE(err.find(" M games/s, "), std::string::npos) << err;
    EXPECT_NE(err.find(" left\033[K"), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), std::string::npos) << "one line, written over";
    EXPECT_TRUE(err.ends_with("\r\033[K")) << "cleared at the end";
    std::string inFile = runLab(argsFor(games), false, err, status);
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(err, "");
    const std::regex seconds(R"("seconds":[-+.e0-9]+)");
    onTerminal = std::regex_replace(onTerminal, seconds, "");
    inFile = std::regex_replace(inFile, seconds, "");
    EXPECT_NE(onTerminal.find("\"hits\":"), std::string::npos) << onTerminal;
    EXPECT_EQ(onTerminal, inFile);
}
#endif
