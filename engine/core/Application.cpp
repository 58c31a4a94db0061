// SPDX-License-Identifier: MIT
#include "engine/core/Application.h"

#include "engine/core/Trace.h"

namespace mk {

namespace {
// Keeps process-wide application state and passes the game's requests on to the platform through
// installed handlers. Language and screen requests are stored first and forwarded only when they
// change something. A newly installed language handler is told the current tag, whereas a screen
// handler hears nothing until the next change. Handlers live in function-local statics, so they
// can be installed before an application exists.
Application* instance = nullptr;
Application::OpenUrlHandler& urlHandler() {
    static Application::OpenUrlHandler handler;
    return handler;
}
std::string& currentLanguage() {
    static std::string tag;
    return tag;
}
Application::LanguageHandler& languageHandler() {
    static Application::LanguageHandler handler;
    return handler;
}
struct ScreenLock {
    bool on = false;
    std::function<void(bool)> handler;
};
ScreenLock& screenLock() {
    static ScreenLock lock;
    return lock;
}
}  // namespace

Application::Application() {
    instance = this;
}

Application::~Application() {
    // An older application destroyed after a newer one was built must not clear the newer one's
    // place.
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

void Application::setLanguage(const std::string& tag) {
    if (tag == currentLanguage())
        return;
    // Stored before the call, so a handler that asks language() gets the new tag.
    currentLanguage() = tag;
    if (languageHandler())
        languageHandler()(tag);
}

const std::string& Application::language() {
    return currentLanguage();
}

void Application::setLanguageHandler(LanguageHandler handler) {
    languageHandler() = std::move(handler);
    if (languageHandler() && !currentLanguage().empty())
        languageHandler()(currentLanguage());
}

void Application::keepScreenOn(bool on) {
    auto& lock = screenLock();
    if (lock.on == on)
        return;
    lock.on = on;
    if (lock.handler)
        lock.handler(on);
}

bool Application::isScreenKeptOn() {
    return screenLock().on;
}

void Application::setKeepScreenOnHandler(std::function<void(bool)> handler) {
    screenLock().handler = std::move(handler);
}

}  // namespace mk
