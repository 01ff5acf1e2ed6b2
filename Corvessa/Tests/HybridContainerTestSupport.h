// A harness for hybrid container web tests: the fixture application downloaded from the local platform
// server into a boot manager, a main loop, and a container whose runtime bootstrapper loads the boot
// manager's page into the container's web view. Also a recorder of the page's requests, the routing
// delegate's reports and the container instrumentation's reports, in one list of events.
#pragma once

#include "Corvessa/Container/HybridContainer.h"
#include "Corvessa/Container/HybridViewController.h"
#include "Corvessa/Tests/BootstrapManagerTestSupport.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Web/MainLoop.h"
#include "Platform/Web/Tests/WebViewTestSupport.h"
#include "TestSupport/Host/TestRuntimeBootstrapper.h"
#include "TestSupport/TestImages.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvessa::testing {

struct ContainerOptions {
    bool useToasts = true;
    bool enableZoom = false;
    // The static-resource proxy (API v59).
    bool useProxy = false;
    std::vector<std::shared_ptr<outside::cumulex::Plugin>> additionalPlugins;
    HybridContainer::LocaleHandler localeHandler;
};

// The fixture page's image, served by the platform server.
inline constexpr const char* kFixtureImagePath = "/fixture/image.png";

class ContainerHarness {
public:
    explicit ContainerHarness(ContainerOptions options = {}) {
        server.start();
        testsupport::serveWebRuntimeApp(server, app);
        server.on("GET", kFixtureImagePath, [](const testsupport::RecordedRequest&) {
            return testsupport::ServerResponse::text(testsupport::kTwoByThreePNG, 200, "image/png");
        });
        host = std::make_shared<NetworkTestHostApp>(server.certificateAuthorityPEM());
        EXPECT_TRUE(downloadApp(*makeManager(ServerAPIVersion::v58, false)).isSuccess());
        manager = makeManager(options.useProxy ? ServerAPIVersion::v59 : ServerAPIVersion::v58, options.useProxy);
        loop.emplace();
        bootstrapper = std::make_shared<TestRuntimeBootstrapper>(manager);
        container = HybridContainer::make("Tests", manager, bootstrapper, std::move(options.additionalPlugins),
                                          std::move(options.localeHandler), options.useToasts, options.enableZoom);
        bootstrapper->setWebView(container->webView());
    }

    std::shared_ptr<BootstrapManager> makeManager(ServerAPIVersion version, bool useProxy) {
        return BootstrapManager::make(host, outside::observability::InMemoryInstrumentedSession::make(),
                                      serverConfiguration(server, version, useProxy, false));
    }

    platform::foundation::URL instanceURL() const { return manager->configuration().vwrConfiguration.baseURL(); }
    RuntimeState::Kind stateKind() const { return container->runtimeController()->state().kind; }

    bool waitUntil(const std::function<bool()>& predicate) {
        return loop->runUntil(predicate, platform::web::testing::kSafetyLimit);
    }
    bool waitForState(RuntimeState::Kind kind) {
        return waitUntil([&] { return stateKind() == kind; });
    }
    // Boots the runtime and waits for the page's ready report.
    void bootUntilReady() {
        container->bootstrap();
        ASSERT_TRUE(waitForState(RuntimeState::Kind::ready)) << container->runtimeController()->state().description();
    }
    // Loads `html` in place of the runtime's page, under the instance URL.
    void loadPage(const std::string& html) { container->webView()->loadHTML(html, instanceURL()); }

    platform::foundation::Result<platform::foundation::JSON> run(const std::string& script) {
        return platform::web::testing::runScript(*loop, *container->webView(), script);
    }
    // The value of `expression` in the page, or null when it failed.
    platform::foundation::JSON valueOf(const std::string& expression) {
        auto result = run(expression);
        return result.isSuccess() ? result.value() : platform::foundation::JSON();
    }
    // Lets the page and the main queue run a while, for what must not happen.
    void settle() {
        for (int i = 0; i < 5; ++i) run("new Promise(r => setTimeout(r, 20))");
    }
    // How many log lines end with `text`.
    long logged(const std::string& text) const {
        auto lines = host->logLines();
        return std::count_if(lines.begin(), lines.end(), [&](const auto& line) { return line.first.ends_with(text); });
    }

    TemporaryDataRoot root;
    testsupport::PlatformServer server;
    testsupport::WebRuntimeApp app = testsupport::WorkerFixture::load().app();
    std::shared_ptr<NetworkTestHostApp> host;
    std::shared_ptr<BootstrapManager> manager;
    std::optional<platform::web::MainLoop> loop;
    std::shared_ptr<TestRuntimeBootstrapper> bootstrapper;
    std::shared_ptr<HybridContainer> container;
};

// Records, in one list: the page's requests and the routing reports of every view controller it serves
// ("navigate <json> <replace>", "back", "dismiss", "toast <title> <variant>", "routeTo <type>",
// "start <type>", "succeed <type>", "fail <type>"), and the container instrumentation's reports
// ("bootStart", "bootEnd", "bootEnd error", "routeStart <type>", "routeEnd <type>", "routeEnd <type> error").
// The errors of failed routes are kept in order.
class PageEventRecorder : public HybridViewNavigationDelegate,
                          public HybridViewToastDelegate,
                          public HybridViewRoutingDelegate,
                          public ContainerInstrumentation {
public:
    void navigate(HybridViewController&, const std::string& pageReference, bool replace) override {
        events.push_back("navigate " + pageReference + (replace ? " true" : " false"));
    }
    void back(HybridViewController&) override { events.push_back("back"); }
    void dismiss(HybridViewController& viewController) override {
        events.push_back("dismiss");
        HybridViewNavigationDelegate::dismiss(viewController);
    }
    void showToast(const ToastModel& toast) override { events.push_back("toast " + toast.title + " " + rawValue(toast.variant)); }

    bool routeTo(const PageReferenceRoute& route, HybridViewController&, RouteCompletion completion) override {
        if (!routesItself) return false;
        events.push_back("routeTo " + route.pageReference.type);
        completion(nullptr);
        completion(platform::foundation::makeError(platform::foundation::GenericError("second answer")));
        return true;
    }
    void routeDidStart(HybridViewController&, const PageReferenceRoute& route) override {
        events.push_back("start " + route.pageReference.type);
    }
    void routeDidSucceed(HybridViewController&, const PageReferenceRoute& route) override {
        events.push_back("succeed " + route.pageReference.type);
    }
    void routeDidFail(HybridViewController&, const PageReferenceRoute& route, platform::foundation::ErrorPtr error) override {
        events.push_back("fail " + route.pageReference.type);
        errors.push_back(error);
    }

    void bootDidStart() override { events.push_back("bootStart"); }
    void bootDidEnd(platform::foundation::ErrorPtr error) override { events.push_back(error ? "bootEnd error" : "bootEnd"); }
    void routeDidStart(const PageReferenceRoute& route,
                       const std::optional<outside::observability::InstrumentationContext>&) override {
        events.push_back("routeStart " + route.pageReference.type);
    }
    void routeDidEnd(const PageReferenceRoute& route, platform::foundation::ErrorPtr error) override {
        events.push_back("routeEnd " + route.pageReference.type + (error ? " error" : ""));
    }

    bool routesItself = false;
    std::vector<std::string> events;
    std::vector<platform::foundation::ErrorPtr> errors;
};

// A view controller for a page of `type` (action "Edit", record "001A") with `recorder` as its three
// delegates.
inline std::shared_ptr<HybridViewController> makeViewController(const std::shared_ptr<HybridContainer>& container,
                                                                 const std::shared_ptr<PageEventRecorder>& recorder,
                                                                 const std::string& type,
                                                                 std::optional<Locale> locale = std::nullopt) {
    auto controller = platform::ui::make<HybridViewController>(
        PageReferenceRoute{PageRef{type, {{"actionName", "Edit"}}, {{"recordId", "001A"}}}}, container,
        std::move(locale), std::nullopt);
    controller->setNavigationDelegate(recorder);
    controller->setToastDelegate(recorder);
    controller->setRoutingDelegate(recorder);
    return controller;
}

}  // namespace corvessa::testing
