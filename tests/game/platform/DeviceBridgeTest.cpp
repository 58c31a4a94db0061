// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Trace.h"
#include "engine/testing/Harness.h"
#include "game/platform/Links.h"
#include "game/platform/SocialShare.h"
#include "game/platform/Vibration.h"
#include "tests/support/UnderNode.h"

namespace {

// Keeps posts and never reports: the test plays the other side.
class SilentBackend : public SocialShareBackend {
public:
    // The vector stays owned by the test body and is gone before TearDown replaces this backend,
    // so nothing may post in between.
    explicit SilentBackend(std::vector<std::string>* posts) : posts_(posts) {}
    bool isAvailable(int) override { return true; }
    void post(int service, const std::string& message, const std::string& image) override {
        // One string per post keeps order and content in a single comparison: service 0, "one" and
        // "/tmp/a.png" become "0|one|/tmp/a.png".
        posts_->push_back(std::to_string(service) + "|" + message + "|" + image);
    }

private:
    std::vector<std::string>* posts_;
};

class NullApp : public mk::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
};

// The share bridge, the vibration handler and the URL handler are static and outlive a test. The
// fixture therefore puts them back after each one, so that no test runs with another's callbacks.
class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<mk::Harness>();
        SocialShare::reset();
        // The sink captures this fixture, so it must be removed before the fixture dies.
        sink = mk::addTraceSink([this](const mk::TraceEvent& e) { events.push_back(e); });
    }
    void TearDown() override {
        mk::removeTraceSink(sink);
        SocialShare::reset();
        // Handlers set by a test capture its local variables, which no longer exist here; leaving
        // one installed would let the next test call into them.
        SocialShare::setBackend(std::make_unique<DesktopSocialShare>());
        mk::Application::setOpenUrlHandler(nullptr);
        Vibration::setHandler(nullptr);
        harness.reset();
    }
    // Searches from the newest event backwards and gives null if there is none of that kind. The
    // pointer leads into `events`, so a later trace event can invalidate it when the vector grows.
    const mk::TraceEvent* lastEvent(const std::string& kind) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->kind == kind)
                return &*it;
        return nullptr;
    }

    std::unique_ptr<mk::Harness> harness;
    std::vector<mk::TraceEvent> events;
    int sink = 0;
};

TEST_F(BridgeTest, ANewPostReplacesTheCallbackOfOneThatHasNotReported) {
    std::vector<std::string> posts;
    SocialShare::setBackend(std::make_unique<SilentBackend>(&posts));
    std::vector<int> first, second;
    SocialShare::postMessage(SocialShare::kTwitter, "one", "/tmp/a.png",
                             [&](int r) { first.push_back(r); });
    SocialShare::postMessage(SocialShare::kTwitter, "two", "/tmp/b.png",
                             [&](int r) { second.push_back(r); });
    // The first post having no result yet does not hold back the second: both reach the backend,
    // in order.
    EXPECT_EQ(posts, (std::vector<std::string>{"0|one|/tmp/a.png", "0|two|/tmp/b.png"}));
    // Two reports for one stored callback: delivering the first must not use the callback up,
    // since the second is expected to arrive as well, in the same order.
    SocialShare::reportResult(0);
    SocialShare::reportResult(1);
    EXPECT_TRUE(second.empty()) << "results wait for the main thread's next frame";
    harness->step();
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, (std::vector<int>{0, 1}));
    // A service the bridge does not know reaches no backend but still takes the slot.
    SocialShare::postMessage(7, "three", "/tmp/c.png", [&](int r) { first.push_back(r); });
    // Still the two posts from above, so service 7 was stopped before the backend.
    EXPECT_EQ(posts.size(), 2u);
}

TEST_F(BridgeTest, AResultFromAnotherThreadReachesTheCallbackOnTheMainThread) {
    MK_SKIP_UNDER_NODE("needs a second thread");
    std::vector<std::string> posts;
    SocialShare::setBackend(std::make_unique<SilentBackend>(&posts));
    std::thread::id calledOn;
    int result = -1;
    SocialShare::postMessage(SocialShare::kTwitter, "m", "/tmp/s.png", [&](int r) {
        result = r;
        calledOn = std::this_thread::get_id();
    });
    std::thread other([] { SocialShare::reportResult(0); });
    // Joining first means the report has certainly been made when the next line looks. A result of
    // -1 then shows that it was queued, not that it was late.
    other.join();
    EXPECT_EQ(result, -1);
    harness->step();
    EXPECT_EQ(result, 0);
    // step() runs on the test's own thread, so that is the thread the callback has to see.
    EXPECT_EQ(calledOn, std::this_thread::get_id());
}

TEST_F(BridgeTest, AResultWithNoCallbackStoredIsDropped) {
    // SetUp has just reset the bridge and nothing was posted, so the callback slot is empty. The
    // next step must cope with that and still trace the result.
    SocialShare::reportResult(0);
    harness->step();
    const mk::TraceEvent* e = lastEvent("share.result");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(mk::intAt(e->fields, "result"), 0);
}

TEST_F(BridgeTest, TheDesktopOpensTheWebComposerAndReportsWhetherItCould) {
    // Used only for the availability questions. The posts below go through the backend that
    // SocialShare holds.
    DesktopSocialShare desktop;
    EXPECT_FALSE(desktop.isAvailable(SocialShare::kTwitter)) << "no application, no links";
    // Constructing the application is enough to make the links available; it is never run.
    NullApp app;
    EXPECT_TRUE(desktop.isAvailable(SocialShare::kTwitter));
    EXPECT_FALSE(desktop.isAvailable(SocialShare::kFacebook));

    // Covers both answers of the URL handler: true must come back as result 0, false as result 1.
    for (bool opens : {true, false}) {
        SCOPED_TRACE(opens);
        std::vector<std::string> opened;
        mk::Application::setOpenUrlHandler([&](const std::string& url) {
            opened.push_back(url);
            return opens;
        });
        std::vector<int> results;
        SocialShare::postMessage(SocialShare::kTwitter, "Download→ #x y\n", "/data/screenshot.png",
                                 [&](int r) { results.push_back(r); });
        harness->step();
        ASSERT_EQ(opened.size(), 1u);
        // Text is escaped byte by byte: the arrow is three bytes in UTF-8 and becomes %E2%86%92,
        // the newline %0A. The image path has no place in the link, so it is looked for in the
        // trace below.
        EXPECT_EQ(opened[0],
                  std::string(Links::kShareComposer) + "Download%E2%86%92%20%23x%20y%0A");
        EXPECT_EQ(results, std::vector<int>{opens ? 0 : 1});
        const mk::TraceEvent* post = lastEvent("share.post");
        ASSERT_NE(post, nullptr);
        EXPECT_EQ(mk::stringAt(post->fields, "image"), "/data/screenshot.png");
    }
}

// Everything outside letters, digits and -_.~ turns into % and two uppercase hex digits per byte.
// A space is %20, not a plus sign, and the percent sign itself is escaped too, so that decoding
// gives back the input.
TEST(UrlEncode, KeepsOnlyUnreservedCharacters) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"AZaz09-_.~", "AZaz09-_.~"},
        {"a b&c=d?e/f", "a%20b%26c%3Dd%3Fe%2Ff"},
        {"「ス」", "%E3%80%8C%E3%82%B9%E3%80%8D"},
        {"%+\n", "%25%2B%0A"},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopSocialShare::urlEncode(c.in), c.out) << c.in;
}

TEST_F(BridgeTest, VibrateReachesTheHandlerAndTheTrace) {
    // No handler is set yet: the call must still be traced, with 0 devices.
    Vibration::vibrate(400);
    const mk::TraceEvent* e = lastEvent("vibrate");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(mk::intAt(e->fields, "ms"), 400);
    EXPECT_EQ(mk::intAt(e->fields, "devices"), 0);

    std::vector<int> asked;
    Vibration::setHandler([&](int ms) {
        asked.push_back(ms);
        // The handler's return value is what the trace shows as "devices".
        return 2;
    });
    Vibration::vibrate(400);
    EXPECT_EQ(asked, std::vector<int>{400});
    EXPECT_EQ(mk::intAt(lastEvent("vibrate")->fields, "devices"), 2);
}

}  // namespace
