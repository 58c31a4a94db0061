// SPDX-License-Identifier: MIT
#include "game/play/OddsPlot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/backend/sdl/SdlMedia.h"
#include "engine/render/Renderer.h"
#include "game/app/OddsLabCommand.h"
#include "game/play/OddsLab.h"
#include "tests/support/ReadFile.h"
#include "tests/support/UnderNode.h"

namespace fs = std::filesystem;

namespace {

// "4,170" as the text report prints it: 4170.
std::string withoutCommas(const std::string& s) {
    // The lookahead leaves the following digit unread, so it can open the next match and every
    // comma of "1,234,567" goes. A comma before a space stays, which keeps the one in "(expected
    // 4170, 99% range".
    return std::regex_replace(s, std::regex("(\\d),(?=\\d)"), "$1");
}

// The text of the SVG element that carries `attribute`, with the digit groups' commas removed.
std::string svgText(const std::string& svg, const std::string& attribute) {
    // The attribute is pasted into the pattern as it is, so it must hold no regex metacharacters.
    // The pattern skips the rest of the opening tag and takes the text up to the closing tag, so
    // the text may hold no child element. When nothing matches, the returned marker makes the
    // caller's comparison fail with the missing attribute's name in the message.
    std::smatch m;
    const std::regex re(attribute + "[^>]*>([^<]*)</text>");
    return std::regex_search(svg, m, re) ? withoutCommas(m[1]) : "<no " + attribute + ">";
}

struct LabRun {
    int status = 0;
    std::string out, err;
};

// Runs the command inside the test process with string streams for its output, so the exit status
// and both outputs can be checked together. The arguments begin with the first option, without a
// program name.
LabRun lab(std::vector<std::string> args) {
    std::ostringstream out, err;
    LabRun run;
    run.status = runOddsLab(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

class OddsPlotTest : public testing::Test {
protected:
    // The test's name is part of the folder name, so the tests of this fixture don't write into
    // each other's folder. A folder left behind by an aborted run is no error for
    // create_directories.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("mk-oddsplot-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    // Runs after a failed ASSERT as well, so the plots of a failing test are deleted too.
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// The picture is drawn from the counts the text report prints: the bars add up to the hits,
// the longest dry run and its range and the cumulative shares are the report's own numbers,
// and bin by bin the bars are the counts of the JSON report.
TEST_F(OddsPlotTest, ThePlotShowsTheNumbersOfTheTextReport) {
    struct Case {
        // The rarer the hit, the more games: about 4,578 hits are expected for mode 0, 1,953 for
        // mode 9 and 407 for mode 17.
        int mode;
        const char* games;
        const char* hitsRow;  // the row of the text report that counts every hit
        const char* oddsInTitle;
    };
    const Case cases[] = {
        {0, "20000000", "all", "1/4369.1"},
        {9, "1000000", "9", "1/512"},
        {17, "40000000", "17", "1/98304"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        const std::string svgPath = (dir / "plot.svg").string();
        // The mode, games, seed and thread count must stay the same as in the JSON run below,
        // because the bars drawn here are compared with the counts printed there.
        const LabRun text = lab({"--simulate", std::to_string(c.mode), "--games", c.games, "--seed",
                                 "77", "--threads", "3", "--plot", svgPath});
        ASSERT_EQ(text.status, 0) << text.err;
        const std::string svg = readFile(svgPath);
        ASSERT_FALSE(svg.empty());

        std::smatch m;
        ASSERT_TRUE(std::regex_search(
            text.out, m, std::regex("\\n" + std::string(c.hitsRow) + " +(\\d+) +(\\d+) ")));
        // Each search overwrites m, so the hits, the second number of the row, are copied out
        // before the next one.
        const std::uint64_t hits = std::stoull(m[2]);
        ASSERT_TRUE(std::regex_search(
            text.out, m,
            std::regex("longest run without a hit: (\\d+) games \\(expected (\\d+), 99% range "
                       "(\\d+) \\.\\. (\\d+)\\)")));
        EXPECT_EQ(svgText(svg, "data-longest"),
                  "longest dry run: " + m[1].str() + " games (expected " + m[2].str() +
                      ", 99% range " + m[3].str() + " .. " + m[4].str() + ")");
        ASSERT_TRUE(std::regex_search(
            text.out, m,
            std::regex("games per freeze: (\\d+) freezes; within (\\d+) games ([0-9.]+%) \\(law "
                       "([0-9.]+%)\\); within (\\d+) games ([0-9.]+%) \\(law ([0-9.]+%)\\)")));
        EXPECT_EQ(std::stoull(m[1]), hits);
        for (int mark = 0; mark < 2; ++mark) {
            // Each mark fills three groups of the match: the games, the measured share and the
            // law's share. Group 1 is the number of freezes, so the marks start at groups 2 and 5.
            const int at = 2 + 3 * mark;
            EXPECT_EQ(svgText(svg, "data-within=\"" + m[at].str() + "\""),
                      "within " + m[at].str() + " games: " + m[at + 1].str() + " (law " +
                          m[at + 2].str() + ")");
        }

        // Collected in document order, which the comparison below takes as the order of the bins.
        std::vector<std::uint64_t> bars;
        const std::regex count("data-count=\"(\\d+)\"");
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), count);
             it != std::sregex_iterator(); ++it)
            bars.push_back(std::stoull((*it)[1]));
        std::uint64_t sum = 0;
        for (auto b : bars) sum += b;
        // Leaving out empty bins must not lose a hit, so the sum still has to match the report.
        EXPECT_EQ(sum, hits);
        EXPECT_NE(svg.find("data-freezes=\"" + std::to_string(hits) + "\""), std::string::npos);
        EXPECT_NE(svgText(svg, "data-mode").find(c.oddsInTitle), std::string::npos)
            << svgText(svg, "data-mode");

        const LabRun json = lab({"--simulate", std::to_string(c.mode), "--games", c.games, "--seed",
                                 "77", "--threads", "3", "--json"});
        ASSERT_TRUE(std::regex_search(json.out, m, std::regex("\"counts\":\\[([0-9,]*)\\]")));
        std::vector<std::uint64_t> counts;
        std::stringstream list(m[1].str());
        for (std::string n; std::getline(list, n, ',');) counts.push_back(std::stoull(n));
        ASSERT_EQ(counts.size(), static_cast<size_t>(kGapBins + 1));
        // The plot leaves out the empty bins at the far end; the last bar may be the rest.
        for (size_t i = 0; i < bars.size(); ++i) {
            // The last entry of the counts is the rest, beyond the kGapBins ordinary bins. With
            // counts 5, 3, 0, 2 and bars 5, 3, 2, the third bar is held against the rest, 2, and
            // not against the empty bin at its own index. When the rest is 0, the last bar is
            // compared like the others.
            const bool rest =
                i + 1 == bars.size() && bars.size() <= counts.size() && counts.back() > 0;
            EXPECT_EQ(bars[i], rest ? counts.back() : counts[i]) << "bin " << i;
        }
    }
}

TEST_F(OddsPlotTest, StepUpPlotsTheShareThatClearedEachStep) {
    const std::string svgPath = (dir / "stepup.svg").string();
    const LabRun run =
        lab({"--simulate", "18", "--games", "300000", "--seed", "5", "--plot", svgPath});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string svg = readFile(svgPath);
    std::smatch m;
    for (int step = 0; step < 9; ++step) {
        // "cleared step 2 (1/128):  25.6338%" in the report.
        ASSERT_TRUE(std::regex_search(run.out, m,
                                      std::regex("cleared step " + std::to_string(step) +
                                                 " \\(1/\\d+\\)[^:]*: +([0-9.]+)%")));
        // Taken out of m before the search in the SVG replaces the match; the report gives a
        // percentage, the plot a fraction.
        const double reported = std::stod(m[1]) / 100;
        ASSERT_TRUE(std::regex_search(
            svg, m,
            std::regex("data-step=\"" + std::to_string(step) + "\" data-share=\"([^\"]+)\"")));
        // The report rounds to four decimals of a percent, steps of 1e-6 as a fraction, so the
        // plot's finer value may differ by half a step: 25.6338% allows 0.2563375 to 0.2563385.
        EXPECT_NEAR(std::stod(m[1]), reported, 5e-7) << "step " << step;
    }
}

TEST_F(OddsPlotTest, BadPlotRequestsAreRefused) {
    struct Case {
        std::vector<std::string> plot;
        // 2 for a request refused as such, 1 for a well-formed one whose file can't be written.
        int status;
    };
    const Case cases[] = {
        {{"--plot"}, 2},
        {{"--plot", "odds.pdf"}, 2},
        {{"--plot", ".svg"}, 2},
        // No painter was handed over, as in a build without the game's renderer.
        {{"--plot", (dir / "odds.png").string()}, 2},
        {{"--plot", (dir / "no-such-folder" / "odds.svg").string()}, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--simulate", "3", "--games", "1000", "--seed", "1"};
        // Appended last, so that the bare "--plot" ends the command line and has no value to take.
        args.insert(args.end(), c.plot.begin(), c.plot.end());
        const LabRun run = lab(args);
        EXPECT_EQ(run.status, c.status) << c.plot.back();
        EXPECT_FALSE(run.err.empty());
    }
}

// The program paints PNG plots with its own renderer and the game's fonts.
TEST_F(OddsPlotTest, ThePngComesFromTheGamesRenderer) {
    MK_SKIP_UNDER_NODE("starts the game as a second process");
    const fs::path png = dir / "odds.png";
    // The quotes keep paths with spaces whole. The printed report is dropped, as the exit status
    // and the picture are what is checked.
    const std::string command = std::string("\"") + MK_GAME_EXE +
                                "\" --simulate 6 --games 200000 --seed 4 --plot \"" + png.string() +
                                "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The picture is decoded in this process, not in the game's, so the media services have to be
    // installed here first.
    mk::sdl::installMediaServices();
    mk::Image image;
    std::string why;
    ASSERT_TRUE(mk::mediaServices().decodeImage(readFile(png), image, why)) << why;
    EXPECT_EQ(image.width, 960);
    EXPECT_EQ(image.height, 740);
    int gold = 0, titleInk = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            // Counts exact matches of the bar colour, so blended edge pixels don't add to it. The
            // threshold of 2000 is under 0.3% of the 710,400 pixels.
            gold += p[0] == 232 && p[1] == 184 && p[2] == 72;
            // Near-white pixels in the top 50 rows, where the title stands; text lower down
            // doesn't count.
            titleInk += y < 50 && p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    EXPECT_GT(gold, 2000) << "the bars";
    EXPECT_GT(titleInk, 200) << "the title's letters";
}

// The README shows this plot; the laboratory is seeded, so the committed file must be what
// the laboratory draws today.
TEST_F(OddsPlotTest, TheReadmePlotIsCurrent) {
    const fs::path committed = fs::path(MK_SOURCE_DIR) / "docs" / "odds-1-512.svg";
    const std::string fresh = (dir / "fresh.svg").string();
    // The mode, games and seed must agree with the command in the message below, or a file made by
    // following it would not match.
    ASSERT_EQ(lab({"--simulate", "9", "--games", "1000000", "--seed", "2024", "--threads", "1",
                   "--plot", fresh})
                  .status,
              0);
    // Compared byte for byte, so a change in formatting counts as out of date too. EXPECT_TRUE
    // keeps a failure from printing both SVG files in full.
    EXPECT_TRUE(readFile(committed) == readFile(fresh))
        << "docs/odds-1-512.svg is out of date; make it again with\n"
           "  build/release/game/movrik-kota --simulate 9 --games 1000000 --seed 2024 "
           "--plot docs/odds-1-512.svg";
}

}  // namespace
