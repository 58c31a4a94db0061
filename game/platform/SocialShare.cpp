// SPDX-License-Identifier: MIT
#include "game/platform/SocialShare.h"

#include <cstdio>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Trace.h"
#include "game/platform/Links.h"

namespace {

// Touched on the main thread only: posts come from button handlers and results are read
// inside functions the director runs at the start of a frame.
struct Bridge {
    std::unique_ptr<SocialShareBackend> backend = std::make_unique<DesktopSocialShare>();
    SocialShare::ResultCallback callback;
};

Bridge& bridge() {
    static Bridge b;
    return b;
}

}  // namespace

bool SocialShare::isAvailable(int service) {
    auto& b = bridge();
    return b.backend && b.backend->isAvailable(service);
}

void SocialShare::postMessage(int service, const std::string& message, const std::string& imagePath,
                              ResultCallback callback) {
    auto& b = bridge();
    b.callback = std::move(callback);
    mk::trace("share.post", {{"service", service}, {"message", message}, {"image", imagePath}});
    // A post for any other service is traced and goes no further.
    if (service != kTwitter && service != kFacebook)
        return;
    if (b.backend)
        b.backend->post(service, message, imagePath);
}

void SocialShare::reportResult(int result) {
    mk::Director::getInstance()->performFunctionInMainThread([result] {
        mk::trace("share.result", {{"result", result}});
        // Copied first: the callback may start a new post, which replaces the slot.
        auto callback = bridge().callback;
        if (callback)
            callback(result);
    });
}

void SocialShare::setBackend(std::unique_ptr<SocialShareBackend> backend) {
    bridge().backend = std::move(backend);
}

void SocialShare::reset() {
    // A result that is still queued then finds no callback and is only traced.
    bridge().callback = nullptr;
}

bool DesktopSocialShare::isAvailable(int service) {
    return service == SocialShare::kTwitter && mk::Application::getInstance() != nullptr;
}

void DesktopSocialShare::post(int service, const std::string& message,
                              const std::string& imagePath) {
    if (service != SocialShare::kTwitter)
        return;
    // The web composer takes no picture; the player can attach the saved one by hand.
    std::fprintf(stderr, "movrik-kota: screenshot for the post saved at %s\n", imagePath.c_str());
    auto* app = mk::Application::getInstance();
    const bool opened =
        app && app->openURL(std::string(Links::kShareComposer) + urlEncode(message));
    // 0 means that the composer was opened and 1 that it was not; whether the player then sends
    // the post is not known here.
    SocialShare::reportResult(opened ? 0 : 1);
}

std::string DesktopSocialShare::urlEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // In the worst case each byte becomes three characters.
    out.reserve(text.size() * 3);
    // The bytes are read as unsigned so that c >> 4 stays within 0 to 15: 0xE3 gives the digits 14
    // and 3, hence "%E3". A negative char would index outside the table.
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
                                c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}
