// SPDX-License-Identifier: MIT
#include "game/app/GameSetup.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/testing/SessionRecorder.h"
#include "game/savedata/ModeCatalog.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"

// Gathers what the engine needs to know about this game: names and sizes, pad bindings, help text,
// and the state noted for a recorded session. The setup functions build plain values afresh at
// each call, while the session summary reads two sources, the store in memory for its counts and
// the save file on disk for its digest. It does not save first, so changes not yet written show in
// the counts but not in the digest.
mk::AppSetup gameAppSetup() {
    mk::AppSetup setup;
    setup.program = "movrik-kota";
    setup.title = "Movrik KOTA";
    setup.dataFolder = "movrik-kota";
    setup.icon = "res/AppIcon.png";
    setup.designSize = mk::Size(768, 1024);
    setup.frameSize = mk::Size(576, 1024);
    // The 576-point column holds every control: a screen narrower than 9:16 fits it whole.
    setup.safeWidth = 576;
    // The order of gameSessionSummary's counts.
    setup.sessionCounts = {"games", "freezes"};
    return setup;
}

// Designated initialisers must follow the order in which PadKeys declares its fields, so a new
// binding has to go in at its place.
mk::sdl::PadKeys gamePadKeys() {
    // The d-pad moves the focus over a menu's buttons (A presses), Start opens the in-game menu.
    return {.mainButton = mk::KeyCode::Space,
            .secondButton = mk::KeyCode::Back,
            .backButton = mk::KeyCode::Back,
            .rightTrigger = mk::KeyCode::Space,
            .startButton = mk::KeyCode::Menu,
            .dpadUp = mk::KeyCode::Up,
            .dpadDown = mk::KeyCode::Down,
            .dpadLeft = mk::KeyCode::Left,
            .dpadRight = mk::KeyCode::Right};
}

const char* const kGameOptionsUsage =
    "  --simulate MODE --games N [--seed S] [--threads T] [--json] [--plot FILE]\n"
    "                     play N games (at most 10^12) of a mode without drawing and\n"
    "                     report the odds (--plot draws the report into an .svg or .png\n"
    "                     FILE); a long run shows its progress on a terminal\n";

const char* const kGameControlsUsage =
    "Keys in a window: Escape or Backspace = back, Space held = lever, F9 = start or stop a\n"
    "recording (saved in the data folder; it starts the game afresh). Every menu: the arrows\n"
    "move a focus over the buttons, Enter or Space presses, left and right turn the help\n"
    "pages; M or the menu key opens and closes the in-game menu (the down arrow opens it\n"
    "from the bare machine).\n"
    "Game pad: A (the main button) or the right trigger held = lever, B or Back = back; the\n"
    "d-pad moves the focus, A presses, Start opens and closes the in-game menu.\n";

std::vector<std::string> gameSessionFiles() {
    return {std::filesystem::path(SaveStore::filePath()).filename().string()};
}

mk::SessionSummary gameSessionSummary() {
    std::uint64_t games = 0, freezes = 0;
    const SaveStore* store = SaveStore::getInstance();
    for (int mode = 0; mode < catalog::kModeCount; ++mode) {
        // A damaged negative count counts as none.
        games += static_cast<std::uint64_t>(
            std::max<std::int64_t>(0, store->getInt64(mode, savekey::kTotalGames)));
        // The clamp must come before the cast: -1 cast first would turn into 2^64 - 1 and swamp
        // the sum.
        freezes += static_cast<std::uint64_t>(
            std::max<std::int64_t>(0, store->getInt64(mode, savekey::kFreezeCount)));
    }
    // Binary mode keeps newline translation out, so the digest covers the exact bytes on disk.
    std::ifstream in(SaveStore::filePath(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // is_open() stays true after reading to the end, so an empty file still gets a digest and
    // "none" is left for one that could not be opened.
    return {{games, freezes}, in.is_open() ? mk::digestOf(bytes.str()) : "none"};
}
