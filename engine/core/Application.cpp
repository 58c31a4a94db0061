// SPDX-License-Identifier: MIT
#include "engine/core/Application.h"

#include "engine/core/Trace.h"

namespace mk {

namespace {
Application* instance = nullptr;
Application::OpenUrlHandler& urlHandler() {
    static Application::OpenUrlHandler handler;
    return handler;
}
}  // namespace

Application::Application() {
    instance = this;
}

Application::~Application() {
    if (instance == this)
        instance = nullptr;
}

Application* Application::getInstance() {
    return instance;
}

std::string Application::getVersion() const {
    return MK_VERSION;
}

bool Application::openURL(const std::string& url) {
    auto& handler = urlHandler();
    bool ok = handler ? handler(url) : false;
    trace("openLink", {{"url", url}, {"opened", ok}});
    return ok;
}

void Application::setOpenUrlHandler(OpenUrlHandler handler) {
    urlHandler() = std::move(handler);
}

}  // namespace mk
