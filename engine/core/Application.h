// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

namespace mk {

// The one application object; the runtime (window or harness) calls its lifecycle methods.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The most recently constructed application still alive, or null.
    static Application* getInstance();

    // Asked before the view is made (context attributes).
    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    // The game's version string.
    std::string getVersion() const;
    // Opens a link through the installed handler (the desktop runtime opens the browser);
    // reported as an "openLink" trace. False when no handler could open it.
    bool openURL(const std::string& url);

    using OpenUrlHandler = std::function<bool(const std::string&)>;
    static void setOpenUrlHandler(OpenUrlHandler handler);

    // The language the game speaks (a BCP 47 tag such as "ja"), told by the game whenever it
    // changes; a platform that shows text of its own around the game (the browser page) follows
    // it through the handler, which also hears the current one when it is installed.
    static void setLanguage(const std::string& tag);
    static const std::string& language();
    using LanguageHandler = std::function<void(const std::string&)>;
    static void setLanguageHandler(LanguageHandler handler);

    // Keeps the screen from dimming and sleeping while the game plays by itself; told on every
    // change. Platforms without such a lock install no handler.
    static void keepScreenOn(bool on);
    static bool isScreenKeptOn();
    static void setKeepScreenOnHandler(std::function<void(bool)> handler);
};

}  // namespace mk
