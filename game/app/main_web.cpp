// SPDX-License-Identifier: MIT
// The browser program: the game in a page, on the engine's web runner.
#include <emscripten.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/backend/sdl/WebRunner.h"
#include "engine/core/Trace.h"
#include "game/app/AppController.h"
#include "game/app/GameSetup.h"
#include "game/platform/SocialShare.h"
#include "game/platform/Vibration.h"
#include "game/scenes/SplashScene.h"
#include "game/screen/GameLanguage.h"
#include "game/screen/Voice.h"

// The JavaScript inside EM_ASM names its arguments $0, $1, ...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

namespace {

// A phone's share sheet takes the screenshot itself with the message; where the browser cannot
// share files (most desktops), the network's composer opens in a new tab, as on the desktop.
class WebSocialShare : public DesktopSocialShare {
public:
    bool isAvailable(int service) override { return service == SocialShare::kTwitter; }

    void post(int service, const std::string& message, const std::string& imagePath) override {
        if (service != SocialShare::kTwitter)
            return;
        std::ifstream in(imagePath, std::ios::binary);
        const std::string png((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
        // 1 when the sheet took it; its outcome comes later through mk_web_share_done.
        const int sheet =
            png.empty() ? 0
                        : EM_ASM_INT(
                              {
                                  try {
                                      return Module["mkShare"]
                                                 ? Module["mkShare"](UTF8ToString($0),
                                                                     HEAPU8.slice($1, $1 + $2))
                                                 : 0;
                                  } catch (e) {
                                      return 0;
                                  }
                              },
                              message.c_str(), png.data(), static_cast<int>(png.size()));
        mk::trace("share.way", {{"way", sheet ? "sheet" : "composer"}});
        if (!sheet)
            DesktopSocialShare::post(service, message, imagePath);
    }
};

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void mk_web_share_done(int result) {
    SocialShare::reportResult(result);
}

int main(int argc, char** argv) {
    mk::setAppSetup(gameAppSetup());
    mk::sdl::setPadKeys(gamePadKeys());
    Vibration::setHandler(mk::sdl::vibrateWeb);
    SocialShare::setBackend(std::make_unique<WebSocialShare>());
    gamelanguage::setListener(mk::sdl::setPageLanguage);
    voice::setListener(mk::sdl::sayOnPage);
    // The page shows the splash picture while the program loads; that time counts.
    SplashScene::setShownBefore([] {
        return EM_ASM_DOUBLE({ return Module["mkSplashShown"] ? Module["mkSplashShown"]() : 0; });
    });
    mk::sdl::runWeb(argc, argv, [] { return std::make_unique<AppController>(); });
    return 0;
}
