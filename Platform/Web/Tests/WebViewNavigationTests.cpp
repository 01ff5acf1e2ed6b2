/*
 * Checks who is asked and who is told when the main frame navigates: a delegate may cancel a load,
 * observers hear failures whichever delegate is set, and a destroyed delegate decides nothing.
 * Decisions and failures arrive through the main context, so a test starts a navigation and then
 * runs the loop until the recorded state shows the outcome.
 */
#include "Platform/Web/Tests/WebViewTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::web {
namespace {

using foundation::URL;
using testing::kSafetyLimit;
using testing::loadPage;
using testing::RecordingLoadObserver;
using testing::runScript;

// A loopback port that nothing listens on: one the system handed out, then closed.
int closedPort() {
    int socketFD = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 asks the system for a free port, which getsockname() then writes back in network byte
    // order.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    EXPECT_EQ(bind(socketFD, reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(getsockname(socketFD, reinterpret_cast<sockaddr*>(&address), &length), 0);
    close(socketFD);
    return ntohs(address.sin_port);
}

// Cancels navigations to one host and records every address it is asked about.
class BlockingDelegate : public NavigationPolicyDelegate {
public:
    explicit BlockingDelegate(std::string blockedHost) : blockedHost_(std::move(blockedHost)) {}

    NavigationPolicy decidePolicy(const NavigationAction& action) override {
        asked.push_back(action.urlText);
        // An address that does not parse has no host to compare and is allowed.
        bool blocked = action.url && action.url->host() == blockedHost_;
        return blocked ? NavigationPolicy::cancel : NavigationPolicy::allow;
    }

    std::vector<std::string> asked;

private:
    std::string blockedHost_;
};

TEST(WebViewNavigationTests, TheDelegateDecidesWhetherThePageNavigates) {
    struct Case {
        std::string target;
        std::string locationAfter;
    };
    const std::vector<Case> cases{
        {"https://blocked.example.test/elsewhere", "https://app.example.test/"},
        {"about:blank", "about:blank"},
    };
    MainLoop loop;
    for (const auto& testCase : cases) {
        WebView view;
        auto delegate = std::make_shared<BlockingDelegate>("blocked.example.test");
        view.setNavigationDelegate(delegate);
        loadPage(loop, view, "<p>app</p>", "https://app.example.test/");
        // Added after the first load, so it hears only what the script's navigation causes.
        auto observer = std::make_shared<RecordingLoadObserver>();
        view.addLoadObserver(observer);
        // The trailing 0 makes the script's value a plain number instead of the assigned address.
        runScript(loop, view, "location.href = '" + testCase.target + "'; 0");
        std::string location;
        ASSERT_TRUE(loop.runUntil(
            [&] {
                location = runScript(loop, view, "location.href").value();
                return !delegate->asked.empty() && delegate->asked.back() == testCase.target &&
                       location == testCase.locationAfter;
            },
            kSafetyLimit))
            << testCase.target << " gave " << location;
        // A cancelled navigation may or may not be reported as a failure; a reported one must say
        // it was cancelled.
        EXPECT_TRUE(observer->failures.empty() || observer->failures.front().cancelled) << testCase.target;
    }
}

TEST(WebViewNavigationTests, ALoadFailureReachesObserversAfterTheDelegateIsReplaced) {
    MainLoop loop;
    WebView view;
    auto observer = std::make_shared<RecordingLoadObserver>();
    view.addLoadObserver(observer);
    auto first = std::make_shared<BlockingDelegate>("nothing.example.test");
    auto replacement = std::make_shared<BlockingDelegate>("nothing.example.test");
    view.setNavigationDelegate(first);
    view.setNavigationDelegate(replacement);
    std::string failing = "http://127.0.0.1:" + std::to_string(closedPort()) + "/page";
    view.load(*URL::fromString(failing));
    ASSERT_TRUE(loop.runUntil([&] { return !observer->failures.empty(); }, kSafetyLimit));
    EXPECT_EQ(observer->failures.front().urlText, failing);
    EXPECT_FALSE(observer->failures.front().cancelled);
    EXPECT_FALSE(observer->failures.front().description.empty());
    EXPECT_TRUE(first->asked.empty());
    // Asked once, with the address exactly as loaded.
    EXPECT_EQ(replacement->asked, (std::vector<std::string>{failing}));
}

TEST(WebViewNavigationTests, AGoneDelegateAllowsEveryNavigation) {
    MainLoop loop;
    WebView view;
    {
        // Would block the page loaded below, but the view holds it weakly and this is its only
        // owner, so it is gone at the end of the block.
        auto delegate = std::make_shared<BlockingDelegate>("app.example.test");
        view.setNavigationDelegate(delegate);
    }
    loadPage(loop, view, "<p>app</p>", "https://app.example.test/");
    EXPECT_EQ(runScript(loop, view, "location.href").value(), "https://app.example.test/");
}

}  // namespace
}  // namespace platform::web
