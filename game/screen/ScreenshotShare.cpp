// SPDX-License-Identifier: MIT
#include "game/screen/ScreenshotShare.h"

#include <string>

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "game/platform/Links.h"
#include "game/platform/SocialShare.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "game/savedata/UnlockRules.h"
#include "game/screen/ViewCommon.h"

namespace view {

void shareScreenshot() {
    if (!SocialShare::isAvailable(SocialShare::kTwitter))
        return;
    mk::Director* director = mk::Director::getInstance();
    // The game's 576-point column, opaque, the same on every screen shape: what every screen
    // shows whole. The wings of a landscape screen and the bands of a tall phone only carry
    // the backgrounds on, so the shared picture leaves them out.
    const mk::Size win = director->getWinSize();
    const float left = (win.width - kColumnWidth) / 2;
    mk::RenderTexture* target =
        mk::RenderTexture::create(static_cast<int>(kColumnWidth), static_cast<int>(win.height));
    if (!target)
        return;
    target->setPosition(kColumnWidth / 2, win.height / 2);
    target->beginWithClear(0, 0, 0, 1);
    mk::Renderer* renderer = director->getRenderer();
    if (mk::Scene* scene = director->getRunningScene(); scene && renderer)
        scene->visit(*renderer, mk::AffineTransform::translation(-left, 0), mk::Tint{});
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
