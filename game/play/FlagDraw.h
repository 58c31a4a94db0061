// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Seams.h"
#include "game/play/Shuffle.h"
#include "game/savedata/ModeCatalog.h"

class SaveStore;

// What one game came to. The game scene applies the effects: it shows `gameCount` on the
// counter label on every game; on a hit it stops the lever and schedules the freeze after
// `freezeDelay`; on a failed STEP-UP step it stops the lever and schedules the game over.
struct DrawOutcome {
    enum class Kind { Plain, Hit, StepFailed };
    Kind kind = Kind::Plain;
    int oddsId = 0;              // on a hit: the value stored in data_19 (18 for STEP-UP)
    float freezeDelay = 0;       // 0 or 2.5 s, drawn on every game
    std::uint32_t delayed = 0;   // 1 when freezeDelay is the delay: what the odds lab counts
    std::int64_t gameCount = 0;  // the record's "ゲーム数" after this game
};

// The flag table and the draw of one game, apart from any scene so that it can be run and
// tested on its own.
class FlagDraw {
public:
    static constexpr int kTableSize = 65536;
    static constexpr float kFreezeDelay = 2.5f;

    std::vector<std::int32_t> flagTable;
    std::array<std::int32_t, 3> thirdTable{0, 0, 1};   // a draw from it passes one time in three
    std::array<std::int32_t, 4> seTable4{0, 1, 2, 3};  // read by the freeze
    std::array<std::int32_t, 5> seTable5{0, 1, 2, 3, 4};
    // The catalogue's game limits of the steps, as the draw compares them.
    static constexpr std::array<float, catalog::kStepCount> stepLimits = [] {
        std::array<float, catalog::kStepCount> limits{};
        for (int s = 0; s < catalog::kStepCount; ++s)
            limits[static_cast<std::size_t>(s)] = static_cast<float>(catalog::stepLimit(s));
        return limits;
    }();
    int recordIndex = 0;  // the mode in play; the scene keeps it equal to "ゲームモード"

    // Builds the table for `modeId` (for STEP-UP at `step`, data_18 "現在のモード") and
    // reshuffles the small tables, each shuffle with a fresh engine seeded from the device.
    void buildTable(int modeId, int step);
    // The same, reading the step from the store.
    void buildTable(int modeId, const SaveStore& store);
    // The same with another seeding source (the odds laboratory's seeded runs).
    template <class SeedSource>
    void buildTableWith(int modeId, int step, SeedSource&& nextSeed);

    // Plays one game on the save records of `store` with the engine's random source.
    DrawOutcome drawGame(SaveStore& store) const;

    // The rule itself, on any records and any 32-bit random source. Records provide:
    //   std::int64_t addGame()      "ゲーム数" += 1 and "総回転数" += 1, returns "ゲーム数"
    //   int gameMode()              data_19 "ゲームモード"
    //   int step()                  data_18 "現在のモード"
    //   void hit(int oddsId)        data_19 "引いた確率の一時保存場所" := oddsId,
    //                               "Androidバックボタン" := false
    // Always inlined: in the laboratory's loop the records and the generator then live in
    // registers, and the outcome is never written to memory (2.5 times faster there).
    template <class Records, class Random>
    [[gnu::always_inline]] inline DrawOutcome play(Records& records, Random& random) const;

private:
    void fillTable(int modeId, int step);
};

template <class SeedSource>
void FlagDraw::buildTableWith(int modeId, int step, SeedSource&& nextSeed) {
    fillTable(modeId, step);
    shuffleFresh(flagTable, nextSeed);
    shuffleFresh(thirdTable, nextSeed);
    shuffleFresh(seTable4, nextSeed);
    shuffleFresh(seTable5, nextSeed);
}

template <class Records, class Random>
[[gnu::always_inline]] inline DrawOutcome FlagDraw::play(Records& records, Random& random) const {
    const std::int64_t gameCount = records.addGame();
    // Before the first table is built every game is plain.
    const std::uint32_t index = random() & 0xFFFFu;
    std::int32_t entry = 0;
    if (flagTable.size() == static_cast<size_t>(kTableSize)) [[likely]]
        entry = flagTable[index];
    const int mode = records.gameMode();

    int oddsId = 0;
    bool stepFailed = false;
    if (entry != 0) {
        if (mode == catalog::kMode98304) {
            // 2/65536 from the table, then 1/3: the 1/98304 that a power of two cannot make.
            if (thirdTable[random() % 3u] != 0)
                oddsId = 17;
        } else if ((mode >= 1 && mode <= 16) || mode == catalog::kStepUpMode) {
            oddsId = mode;  // for STEP-UP the freeze replaces it with the step's id
        } else if (mode == catalog::kFreeMode) {
            switch (entry) {
                case 8192:
                    oddsId = 13;
                    break;
                case 16384:
                    oddsId = 14;
                    break;
                case 32768:
                    oddsId = thirdTable[random() % 3u] != 0 ? 17 : 15;
                    break;
                case 65536:
                    oddsId = 16;
                    break;
                default:
                    break;  // a table of another mode: not a Free-mode class
            }
        }
    } else if (mode == catalog::kStepUpMode) {
        // The game that reaches the limit without a hit fails the step; a hit on that same game
        // is a freeze instead.
        const int step = records.step();
        stepFailed = catalog::isStep(step) &&
                     static_cast<float>(gameCount) >= stepLimits[static_cast<size_t>(step)];
    }
    // Drawn on every game, hit or not, so the sequence of random numbers does not depend on
    // the outcome. A product, not a choice: as a branch on a random number it is mispredicted
    // one game in four, which halved the laboratory's speed; the empty asm keeps the compiler
    // from turning the product back into that branch.
    std::uint32_t delayed = (random() & 3u) == 0 ? 1u : 0u;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__aarch64__))
    asm("" : "+r"(delayed));
#endif

    DrawOutcome out;
    out.gameCount = gameCount;
    out.freezeDelay = kFreezeDelay * static_cast<float>(delayed);
    out.delayed = delayed;
    if (oddsId != 0) {
        records.hit(oddsId);
        out.kind = DrawOutcome::Kind::Hit;
        out.oddsId = oddsId;
    } else if (stepFailed) {
        out.kind = DrawOutcome::Kind::StepFailed;
    }
    return out;
}
