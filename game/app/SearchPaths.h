// SPDX-License-Identifier: MIT
#pragma once

#include <array>

// The asset folders, in lookup order: game code names every asset by its bare file name and
// the first folder that holds it wins.
inline constexpr std::array<const char*, 23> kAssetSearchPaths = {
    "img",
    "img/AlertView_Parts",
    "img/Bonus_Parts",
    "img/Common_Parts",
    "img/Config_Parts",
    "img/Game_Parts",
    "img/Help_Parts",
    "img/Login_Parts",
    "img/Modal_Parts",
    "img/Pause_Parts",
    "img/Result_Parts",
    "img/StepMode_Parts",
    "img/Title_Parts",
    "img/Anime_Puchuuum",
    "img/Anime_Stop",
    "img/Anime_PushWord",
    "img/Icon",
    "bgm",
    "sounds",
    "data",
    "fonts",
    "res",
    "img/Indicator_Parts",
};
