// The runtime plugin's web policy as one table of URLs: what the web view may load, what is cancelled,
// and which refused URLs reach the host navigator as links.
#include "Nolvaren/Classes/Domain/NolvarenWebViewNavigationDelegate.h"
#include "Nolvaren/Classes/NolvarenLogger.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/Navigation/RecordingNavigation.h"
#include "Tessaline/Link.h"

#include <gtest/gtest.h>

namespace nolvaren {
namespace {

using platform::foundation::URL;
using platform::web::NavigationAction;
using platform::web::NavigationPolicy;

enum class Effect { none, link };

struct PolicyCase {
    const char* url;
    NavigationPolicy decision;
    Effect effect;
};

NavigationAction actionFor(const std::string& text) {
    return NavigationAction{text, text.empty() ? std::nullopt : URL::fromString(text), false};
}

class NolvarenWebPolicyTest : public ::testing::TestWithParam<PolicyCase> {
protected:
    NolvarenWebPolicyTest() { NolvarenLogger::setProvidedLogger(logger); }
    ~NolvarenWebPolicyTest() override { NolvarenLogger::setProvidedLogger(nullptr); }

    std::shared_ptr<testsupport::RecordingNavigation> navigation = std::make_shared<testsupport::RecordingNavigation>();
    std::shared_ptr<testsupport::RecordingLogger> logger = std::make_shared<testsupport::RecordingLogger>();
};

// The instance is https://org.example.test:8443.
TEST_P(NolvarenWebPolicyTest, DecidesAndHandsOnOnlyWebLinks) {
    const auto& row = GetParam();
    NolvarenWebViewNavigationDelegate policy(navigation, URL::fromString("https://org.example.test:8443"));

    EXPECT_EQ(policy.decidePolicy(actionFor(row.url)), row.decision) << row.url;

    auto visits = navigation->visits();
    if (row.effect == Effect::link) {
        ASSERT_EQ(visits.size(), 1u) << row.url;
        auto link = visits[0].destination.as<tessaline::Link>();
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->url().absoluteString(), row.url);
        EXPECT_FALSE(visits[0].replace);
    } else {
        EXPECT_TRUE(visits.empty()) << row.url;
    }
    bool logged = logger->count("Cancelled a web view navigation", tessaline::LogLevel::warning) > 0;
    EXPECT_EQ(logged, row.decision == NavigationPolicy::cancel && row.effect == Effect::none) << row.url;
}

INSTANTIATE_TEST_SUITE_P(
    Urls, NolvarenWebPolicyTest,
    ::testing::Values(
        // The runtime's own root page, and a request without URL.
        PolicyCase{"", NavigationPolicy::allow, Effect::none},
        PolicyCase{"https://org.example.test:8443/", NavigationPolicy::allow, Effect::none},
        PolicyCase{"https://org.example.test:8443", NavigationPolicy::allow, Effect::none},
        PolicyCase{"HTTPS://ORG.example.test:8443/", NavigationPolicy::allow, Effect::none},
        PolicyCase{"about:blank", NavigationPolicy::allow, Effect::none},
        // Web pages that are not the root page go to native navigation.
        PolicyCase{"https://org.example.test:8443/lightning/r/Account/001A/view", NavigationPolicy::cancel, Effect::link},
        PolicyCase{"https://other.example.test/", NavigationPolicy::cancel, Effect::link},
        PolicyCase{"https://other.example.test:8443/", NavigationPolicy::cancel, Effect::link},
        // The instance host under another scheme or port is another origin.
        PolicyCase{"http://org.example.test:8443/", NavigationPolicy::cancel, Effect::link},
        PolicyCase{"https://org.example.test/", NavigationPolicy::cancel, Effect::link},
        PolicyCase{"https://org.example.test:9443/", NavigationPolicy::cancel, Effect::link},
        // Other schemes are never handed on.
        PolicyCase{"about:blank#top", NavigationPolicy::cancel, Effect::none},
        PolicyCase{"about:srcdoc", NavigationPolicy::cancel, Effect::none},
        PolicyCase{"file:///", NavigationPolicy::cancel, Effect::none},
        PolicyCase{"file:///etc/passwd", NavigationPolicy::cancel, Effect::none},
        PolicyCase{"javascript:alert(document.cookie)", NavigationPolicy::cancel, Effect::none},
        PolicyCase{"data:text/html,<script>alert(1)</script>", NavigationPolicy::cancel, Effect::none},
        PolicyCase{"myapp://open/record", NavigationPolicy::cancel, Effect::none},
        PolicyCase{"not a url", NavigationPolicy::cancel, Effect::none}));

// Without an instance URL nothing but "about:blank" loads; hostless URLs do not count as the instance's.
TEST(NolvarenWebPolicyWithoutInstanceTest, AllowsOnlyTheBlankPage) {
    auto navigation = std::make_shared<testsupport::RecordingNavigation>();
    NolvarenWebViewNavigationDelegate policy(navigation, std::nullopt);

    EXPECT_EQ(policy.decidePolicy(actionFor("about:blank")), NavigationPolicy::allow);
    EXPECT_EQ(policy.decidePolicy(actionFor("file:///")), NavigationPolicy::cancel);
    EXPECT_EQ(policy.decidePolicy(actionFor("/")), NavigationPolicy::cancel);
    EXPECT_EQ(policy.decidePolicy(actionFor("https://org.example.test/")), NavigationPolicy::cancel);
    EXPECT_EQ(navigation->visits().size(), 1u);
}

// A refused URL is cancelled even when there is no navigator to show it.
TEST(NolvarenWebPolicyWithoutInstanceTest, CancelsWithoutNavigator) {
    NolvarenWebViewNavigationDelegate policy(nullptr, URL::fromString("https://org.example.test"));
    EXPECT_EQ(policy.decidePolicy(actionFor("https://other.example.test/")), NavigationPolicy::cancel);
}

}  // namespace
}  // namespace nolvaren
