// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <string>

// What a platform plugs in to post to a social network. post() hands the message on and
// reports its outcome later, from any thread, through SocialShare::reportResult.
class SocialShareBackend {
public:
    virtual ~SocialShareBackend() = default;
    virtual bool isAvailable(int service) = 0;
    virtual void post(int service, const std::string& message, const std::string& imagePath) = 0;
};

// The game's side of posting a message with a picture. One process-wide slot holds the result
// callback of the last post; a new post replaces the callback of one that has not reported.
// Results are handed to the main thread before the callback runs, because callers write the
// save records.
class SocialShare {
public:
    enum Service { kTwitter = 0, kFacebook = 1 };
    using ResultCallback = std::function<void(int result)>;

    static bool isAvailable(int service);
    // Callers treat result 0 as success; any other value means nothing was posted.
    static void postMessage(int service, const std::string& message, const std::string& imagePath,
                            ResultCallback callback);
    // Thread-safe. The stored callback is called with `result` at the start of the next frame;
    // dropped when no callback is stored.
    static void reportResult(int result);

    // The platform's backend; the desktop one (open-link composer) is installed by default.
    static void setBackend(std::unique_ptr<SocialShareBackend> backend);
    // Empties the callback slot (tests and the harness between runs).
    static void reset();
};

// The desktop: the network's web composer opened with the URL-encoded message through the
// application's open-link operation; 0 once handed to the browser, 1 when it could not be
// opened. Available while the application can open links.
class DesktopSocialShare : public SocialShareBackend {
public:
    bool isAvailable(int service) override;
    void post(int service, const std::string& message, const std::string& imagePath) override;

    // Percent-encoding of every byte outside the unreserved set (UTF-8 passes byte-wise).
    static std::string urlEncode(const std::string& text);
};
