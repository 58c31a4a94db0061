// SPDX-License-Identifier: MIT
#include "game/screen/ScreenshotShare.h"

#include <string>

#include "engine/core/Director.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "game/platform/Links.h"
#include "game/platform/SocialShare.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "game/savedata/UnlockRules.h"

namespace view {

void shareScreenshot() {
    if (!SocialShare::isAvailable(SocialShare::kTwitter))
        return;
    mk::Director* director = mk::Director::getInstance();
    // The window as it is now, on every screen shape: all that the game lays out. A screen
    // narrower than the design also shows bands above and below the window, but they only
    // carry the backgrounds on, so the shared picture leaves them out.
    const mk::Size win = director->getWinSize();
    mk::RenderTexture* target =
        mk::RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
    if (!target)
        return;
    target->setPosition(win.width / 2, win.height / 2);
    target->begin();
    if (mk::Scene* scene = director->getRunningScene())
        scene->visit();
    target->end();
    target->saveToFile(kScreenshotFile, true, [](mk::RenderTexture*, const std::string& path) {
        if (path.empty())
            return;  // nothing was saved, nothing to post
        SocialShare::postMessage(
            SocialShare::kTwitter, Links::shareMessage(), path, [](int result) {
                if (result == 0)
                    unlock::grant(*SaveStore::getInstance(), savekey::kItemLever5);
            });
    });
}

}  // namespace view
