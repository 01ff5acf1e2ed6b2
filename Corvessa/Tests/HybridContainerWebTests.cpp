// The hybrid container on a real web view with the fixture application: its plugin list, its
// navigation policy and load failures, the local proxy port handed to the page, and zoom.
#include "Corvessa/MHC/HybridContainerError.h"
#include "Corvessa/Tests/HybridContainerTestSupport.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

namespace corvessa {
namespace {

using platform::foundation::JSON;
using platform::foundation::URL;
using testing::ContainerHarness;
using testing::ContainerOptions;

// A plugin that only has a name.
class NamedPlugin : public outside::cumulex::Plugin {
public:
    explicit NamedPlugin(std::string name) : name_(std::move(name)) {}
    std::string pluginNamespace() const override { return name_; }
    // Binds nothing, because the tests look only at the plugin's position and identity in the
    // list.
    void bind(outside::cumulex::Binder&) override {}

private:
    std::string name_;
};

// Keeps the order of the plugins, which is what the caller compares.
std::vector<std::string> namespaces(const std::vector<std::shared_ptr<outside::cumulex::Plugin>>& plugins) {
    std::vector<std::string> names;
    for (const auto& plugin : plugins) names.push_back(plugin->pluginNamespace());
    return names;
}

// Checks the list as three consecutive slices. With toasts and n boot manager plugins, indices 0
// to 2 are the container's own, 3 to 2 + n the manager's, and the last two the additional ones.
TEST(HybridContainerWebTest, PluginsAreTheContainersOwnThenTheBootManagersThenTheAdditionalOnes) {
    struct Case {
        std::string name;
        bool useToasts;
        std::vector<std::string> additional;
        std::vector<std::string> own;
    };
    const std::vector<Case> cases{
        {"toasts and two additional plugins", true, {"DastrelDraftQueue", "HostPlugin"}, {"Navigation", "Lifecycle", "ToastPlugin"}},
        {"no toasts, nothing additional", false, {}, {"Navigation", "Lifecycle"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ContainerOptions options;
        options.useToasts = testCase.useToasts;
        for (const auto& name : testCase.additional) options.additionalPlugins.push_back(std::make_shared<NamedPlugin>(name));
        // The harness takes its options by value and moves from that copy, so
        // options.additionalPlugins is still filled for the identity check at the end of the loop.
        ContainerHarness harness(options);
        const auto& plugins = harness.container->bridge()->plugins();
        auto managers = harness.manager->plugins();
        // Must hold before the slices below are taken, as their iterator arithmetic and indexing
        // rely on this exact size.
        ASSERT_EQ(plugins.size(), testCase.own.size() + managers.size() + testCase.additional.size());
        auto names = namespaces(plugins);
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + testCase.own.size()), testCase.own);
        // Compares pointers, not names: the container must hold the manager's very instances.
        for (std::size_t i = 0; i < managers.size(); ++i) EXPECT_EQ(plugins[testCase.own.size() + i], managers[i]);
        EXPECT_EQ(std::vector<std::string>(names.end() - testCase.additional.size(), names.end()), testCase.additional);
        for (std::size_t i = 0; i < options.additionalPlugins.size(); ++i)
            EXPECT_EQ(plugins[names.size() - options.additionalPlugins.size() + i], options.additionalPlugins[i]);
    }
}

TEST(HybridContainerWebTest, ForeignNavigationsAreCancelledAndTheRuntimeStaysReady) {
    ContainerHarness harness;
    harness.bootUntilReady();
    // A page load replaces the window object and the marker with it, so finding it later shows
    // that the page was not replaced.
    ASSERT_TRUE(harness.run("window.marker = 'kept'; 0").isSuccess());

    // Three attempts: a load started by the host, a navigation started by the page, and one to the
    // instance's own host with another scheme and port, which shows that a matching host alone is
    // not enough.
    harness.container->webView()->load(*URL::fromString("https://foreign.example.test/"));
    harness.run("location.href = 'https://other.example.test/page'; 0");
    harness.run("location.href = 'http://" + harness.instanceURL().host().value_or("") + ":1/'; 0");
    // A cancelled navigation leaves no state to wait for, so the page gets five 20 ms timers,
    // about 100 ms, in which a wrongly allowed one could take effect.
    harness.settle();
    EXPECT_EQ(harness.valueOf("window.marker"), JSON("kept"));
    EXPECT_EQ(harness.stateKind(), RuntimeState::Kind::ready);
}

// Runs the same failing load with the container's navigation delegate and with an empty one. Both
// must end in pageLoadFailed, so the failure report may not depend on the delegate that carries
// the policy.
TEST(HybridContainerWebTest, AMainFrameLoadFailureFailsTheRuntimeWhateverPolicyIsInstalled) {
    struct Case {
        std::string name;
        bool replacePolicy;
    };
    for (const auto& testCase : {Case{"the container's policy", false}, Case{"a replaced policy", true}}) {
        SCOPED_TRACE(testCase.name);
        ContainerHarness harness;
        harness.bootUntilReady();
        if (testCase.replacePolicy) harness.container->webView()->setNavigationDelegate({});
        // The instance origin is allowed; the web view does not trust the test server's authority.
        harness.container->webView()->load(*URL::fromString(harness.instanceURL().absoluteString() + "missing"));
        ASSERT_TRUE(harness.waitForState(RuntimeState::Kind::failure));
        // The cast gives null for a missing error as well as for one of another type, so the
        // assertion below covers both before the pointer is used.
        auto error = std::dynamic_pointer_cast<const HybridContainerError>(harness.container->runtimeController()->state().error);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), HybridContainerError::Kind::pageLoadFailed);
    }
}

// The cases share one harness and depend on their order. The first sets 41234, the four invalid
// ones must leave that value in place, and the last shows that a valid port is still accepted
// after them.
TEST(HybridContainerWebTest, APortChangeReachesThePageOnlyAsAValidInteger) {
    ContainerHarness harness;
    harness.bootUntilReady();
    struct Case {
        std::string name;
        JSON userInfo;
        JSON expected;
    };
    const std::vector<Case> cases{
        {"a port", JSON{{"localProxyPortKey", 41234}}, JSON(41234)},
        {"a text", JSON{{"localProxyPortKey", "1; window.injected = true"}}, JSON(41234)},
        {"out of range", JSON{{"localProxyPortKey", 70000}}, JSON(41234)},
        {"a fraction", JSON{{"localProxyPortKey", 8.5}}, JSON(41234)},
        {"no user info", JSON(), JSON(41234)},
        {"another port", JSON{{"localProxyPortKey", 443}}, JSON(443)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        platform::foundation::NotificationCenter::defaultCenter().post(BootstrapManager::kLocalProxyPortDidChange,
                                                                       testCase.userInfo);
        // The invalid cases change nothing that could be waited for, so every case waits a fixed
        // while before reading the port.
        harness.settle();
        EXPECT_EQ(harness.valueOf("window.localhostProxyPort"), testCase.expected);
    }
    // The text case carries a script after "1;". Had it been pasted into the page's source,
    // injected would now be a boolean.
    EXPECT_EQ(harness.valueOf("typeof window.injected"), JSON("undefined"));
}

TEST(HybridContainerWebTest, ZoomIsLiftedOnceTheRuntimeIsReadyOnlyWhenEnabled) {
    for (bool enableZoom : {true, false}) {
        SCOPED_TRACE(enableZoom ? "zoom on" : "zoom off");
        ContainerOptions options;
        options.enableZoom = enableZoom;
        ContainerHarness harness(options);
        harness.bootUntilReady();
        // With zoom off the tag must stay as it is, so time is given for a late change to appear
        // before it is read.
        harness.settle();
        EXPECT_EQ(harness.valueOf("document.querySelector('meta[name=viewport]').content"),
                  JSON(enableZoom ? "width=device-width, initial-scale=1" : "width=device-width, initial-scale=1, maximum-scale=1"));
    }
}

// Looks for the permission token in the user agent with the proxy on and off, then, with it on,
// loads an image from the local server over https to show that its certificate is accepted.
TEST(HybridContainerWebTest, WithTheProxyTheViewCarriesTheServersTokenAndTrustsItsCertificateForLocalhost) {
    const std::string resource = "/resource/1700000000000/logo.png";
    for (bool useProxy : {true, false}) {
        SCOPED_TRACE(useProxy ? "proxy on" : "proxy off");
        ContainerOptions options;
        options.useProxy = useProxy;
        ContainerHarness harness(options);
        // The image is registered on the platform server, while the page asks the local server for
        // it, so it can only arrive by being passed on.
        harness.server.on("GET", resource, [](const testsupport::RecordedRequest&) {
            return testsupport::ServerResponse::text(testsupport::kTwoByThreePNG, 200, "image/png");
        });
        harness.bootUntilReady();
        auto agent = harness.valueOf("navigator.userAgent").get<std::string>();
        const auto& local = harness.manager->localServer();
        EXPECT_EQ(agent.find("(" + local->permissionUserAgentValue() + ")") != std::string::npos, useProxy) << agent;
        EXPECT_EQ(agent.find("VSDKPermission") != std::string::npos, useProxy) << agent;
        // The rest needs a running local server and its port, so the case without the proxy ends
        // here.
        if (!useProxy) continue;

        ASSERT_TRUE(local->isRunning());
        harness.loadPage("<img id='logo' src='https://localhost:" + std::to_string(local->port()) + resource + "'>");
        EXPECT_TRUE(harness.waitUntil([&] {
            // Before the element exists the expression gives null, and before the image is decoded
            // its width is 0. Neither equals 2, the width of the served image, so polling goes on
            // until the image has really loaded.
            return harness.valueOf("document.getElementById('logo') && document.getElementById('logo').naturalWidth") == JSON(2);
        }));
    }
}

TEST(HybridContainerWebTest, ThePagesInstanceImageLoadsThroughTheImageScheme) {
    ContainerHarness harness;
    harness.bootUntilReady();
    EXPECT_TRUE(harness.waitUntil([&] {
        return harness.valueOf("document.getElementById('fixture-image').naturalWidth") == JSON(2);
    }));
    auto source = harness.valueOf("document.getElementById('fixture-image').src").get<std::string>();
    EXPECT_TRUE(source.starts_with("nativeimage://")) << source;
    // Exactly one request: the image came from the server through the scheme, and was fetched no
    // more than once.
    EXPECT_EQ(harness.server.requests(testing::kFixtureImagePath).size(), 1u);
}

TEST(HybridContainerWebTest, RouteArgumentsReachThePageAsValues) {
    ContainerHarness harness;
    harness.bootUntilReady();
    // Holds both kinds of quote, a closing parenthesis, a comment start and a closing script tag,
    // so it would break out of a string literal or an inline script if it were joined into source
    // unescaped.
    const std::string hostile = "x'\"); window.injected = true; //</script>";
    struct Case {
        std::string name;
        std::optional<outside::observability::InstrumentationContext> context;
        JSON options;
    };
    const std::vector<Case> cases{
        {"no context", std::nullopt, JSON::object()},
        {"a context", outside::observability::InstrumentationContext{"root-1", "parent-2", true},
         JSON{{"observabilityContext", {{"rootId", "root-1"}, {"isRootActivitySampled", true}, {"traceId", "parent-2"}}}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Two levels: the optional tells whether the completion has run, and the pointer inside it
        // is null on success. Waiting on has_value therefore ends on a failure too, which the next
        // check then reports.
        std::optional<platform::foundation::ErrorPtr> outcome;
        harness.container->route(PageReferenceRoute{PageRef{"standard__quickAction", {{"actionName", hostile}}, {}}},
                                 testCase.context, [&outcome](auto error) { outcome = std::move(error); });
        ASSERT_TRUE(harness.waitUntil([&] { return outcome.has_value(); }));
        EXPECT_FALSE(*outcome);
        // The context {"root-1", "parent-2", true} must arrive with its second field under
        // traceId; without a context the options are an empty object, not null.
        EXPECT_EQ(harness.valueOf("window.VWR.lastRouteOptions"), testCase.options);
        // The fixture page shows the type directly followed by the action name, so the hostile
        // text must be found there character for character.
        EXPECT_EQ(harness.valueOf("document.querySelector('main[vwr-root]').textContent").get<std::string>().find(
                      "standard__quickAction" + hostile) != std::string::npos,
                  true);
    }
    EXPECT_EQ(harness.valueOf("typeof window.injected"), JSON("undefined"));
}

}  // namespace
}  // namespace corvessa
