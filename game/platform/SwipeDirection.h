// SPDX-License-Identifier: MIT
#pragma once

// The direction of a recognised swipe; "up" is towards larger y.
enum class SwipeDirection : int {
    Up = 1,
    Down = 2,
    Left = 3,
    Right = 4,
};
