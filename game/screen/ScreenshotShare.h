// SPDX-License-Identifier: MIT
#pragma once

// Posts a picture of the running scene with the share message, as the title and the result
// view offer it. The picture is saved as "screenshot.png" in the writable directory; a post
// reported done grants "「オートレバー5」". Neither the post nor its result reaches back into the
// screen that asked: the player may leave it while the composer is open, and the result may
// come long after it is gone. Nothing happens where sharing is not available.
namespace view {

inline constexpr const char* kScreenshotFile = "screenshot.png";

void shareScreenshot();

}  // namespace view
