#include "game/app/GameSetup.h"

mk::AppSetup gameAppSetup() {
    mk::AppSetup setup;
    setup.program = "movrik-kota";
    setup.title = "Movrik KOTA";
    setup.dataFolder = "movrik-kota";
    setup.designSize = mk::Size(768, 1024);
    setup.frameSize = mk::Size(576, 1024);
    return setup;
}

const char* const kGameOptionsUsage =
    "  --simulate MODE --games N [--seed S] [--threads T] [--json] [--plot FILE]\n"
    "                     play N games of a mode without drawing and report the odds\n"
    "                     (--plot draws the report into an .svg or .png FILE)\n";

const char* const kGameControlsUsage =
    "Keys in a window: Escape or Backspace = back, Space held = lever.\n";
