// SPDX-License-Identifier: MIT
#include "game/app/OddsLabCommand.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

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
