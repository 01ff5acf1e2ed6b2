// The runtime plugin's container manager over the real runtime: the container's bridge plugins, the web
// view lent to the bootstrapper, the boot at creation or its absence, the re-boot with a download after
// a module invalidation, and the web policy installed on the live page.
#include "Nolvaren/Classes/Domain/NolvarenHybridContainerManager.h"
#include "Nolvaren/Tests/RuntimeWebFixture.h"

#include "Corvessa/Container/HybridContainer.h"
#include "Gallowin/Domain/Runtime/PlatformRuntimeWebView.h"
#include "Tessaline/Link.h"
#include "Wrenmoor/CumulexO11YLogger.h"

namespace nolvaren {
namespace {

using corvessa::RuntimeState;

class NamedPlugin : public outside::cumulex::Plugin {
public:
    explicit NamedPlugin(std::string name) : name_(std::move(name)) {}
    std::string pluginNamespace() const override { return name_; }
    void bind(outside::cumulex::Binder&) override {}

private:
    std::string name_;
};

// The host's source: two plain plugins; keeps what it was given.
class TwoPluginSource : public CumulexPluginManagingProtocol {
public:
    std::vector<std::shared_ptr<outside::cumulex::Plugin>> getPlugins(std::shared_ptr<evrander::CumulexLogger> logger,
                                                                      Presenter presenter) override {
        givenLogger = std::move(logger);
        givenPresenter = std::move(presenter);
        return {std::make_shared<NamedPlugin>("HostScanner"), std::make_shared<NamedPlugin>("HostLocation")};
    }
    std::shared_ptr<evrander::CumulexLogger> givenLogger;
    Presenter givenPresenter;
};

class NolvarenContainerManagerWebTest : public testing::RuntimeWebFixture {
protected:
    std::shared_ptr<NolvarenHybridContainerManager> makeManager(std::shared_ptr<CumulexPluginManagingProtocol> source) {
        return NolvarenHybridContainerManager::make(bootstrapper(), navigation, source,
                                                    [this](auto, bool) { ++presented; });
    }
    static std::vector<std::string> namespaces(const corvessa::HybridContainer& container) {
        std::vector<std::string> names;
        for (const auto& plugin : container.bridge()->plugins()) names.push_back(plugin->pluginNamespace());
        return names;
    }
    bool waitForState(const corvessa::HybridContainer& container, RuntimeState::Kind kind) {
        return eventually([&] { return container.runtimeController()->state().kind == kind; });
    }

    int presented = 0;
};

TEST_F(NolvarenContainerManagerWebTest, WaitsForTheRuntimeThenReBootsWithADownloadOnEachInvalidation) {
    auto source = std::make_shared<TwoPluginSource>();
    auto manager = makeManager(source);
    const auto container = manager->hybridContainer();

    // Own plugins, the boot manager's, then the draft queue and the host's in the host's order.
    auto names = namespaces(*container);
    ASSERT_GE(names.size(), 6u);
    EXPECT_EQ(std::vector(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"Navigation", "Lifecycle", "ToastPlugin"}));
    EXPECT_EQ(std::vector(names.end() - 3, names.end()),
              (std::vector<std::string>{"DastrelDraftQueue", "HostScanner", "HostLocation"}));
    ASSERT_NE(std::dynamic_pointer_cast<wrenmoor::CumulexO11YLogger>(source->givenLogger), nullptr);
    EXPECT_EQ(source->givenLogger->currentLogLevel(), evrander::CumulexLogLevel::INFO);
    source->givenPresenter(nullptr, true);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(container->name(), "Nolvaren");
    auto lent = std::dynamic_pointer_cast<gallowin::PlatformRuntimeWebView>(bootstrapper()->webView());
    ASSERT_NE(lent, nullptr);
    EXPECT_EQ(lent->webView(), container->webView());

    // The runtime has not booted: nothing boots until someone asks.
    EXPECT_EQ(logger->count("Did not call container bootstrap as VWR is not booted!", tessaline::LogLevel::info), 1u);
    loop.runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(container->runtimeController()->state().kind, RuntimeState::Kind::unloaded);
    EXPECT_EQ(manifestRequests(), 0u);

    // An invalidation marks the modules and re-boots: a download, then the page in the container.
    bootstrapper()->onModuleInvalidation("c/recordView");
    EXPECT_EQ(logger->count("Received modules invalidated call, will re-boot hybrid container."), 1u);
    ASSERT_TRUE(waitForState(*container, RuntimeState::Kind::ready)) << container->runtimeController()->state().description();
    EXPECT_EQ(manifestRequests(), 1u);
    EXPECT_FALSE(bootstrapper()->modulesInvalidated());

    // The live page may not leave its root page: another host becomes a link, any other scheme nothing.
    platform::web::testing::runScript(loop, *container->webView(), "location.href = 'https://other.example.test/a'; 1");
    ASSERT_TRUE(eventually([&] { return navigation->visits().size() == 1; }));
    auto link = navigation->visits()[0].destination.as<tessaline::Link>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->url().absoluteString(), "https://other.example.test/a");
    platform::web::testing::runScript(loop, *container->webView(), "location.href = 'about:blank#top'; 1");
    ASSERT_TRUE(eventually([&] { return logger->count("Cancelled a web view navigation") == 1; }));
    EXPECT_EQ(navigation->visits().size(), 1u);
    EXPECT_EQ(container->runtimeController()->state().kind, RuntimeState::Kind::ready);
    EXPECT_EQ(platform::web::testing::runScript(loop, *container->webView(), "location.origin").value(),
              server.baseURL().substr(0, server.baseURL().size() - 1));

    // Once the manager is gone the listener still marks the bootstrapper, and boots nothing.
    std::weak_ptr<corvessa::HybridContainer> weakContainer = container;
    manager.reset();
    bootstrapper()->onModuleInvalidation("c/recordView");
    EXPECT_TRUE(bootstrapper()->modulesInvalidated());
    EXPECT_EQ(logger->count("Received modules invalidated call, will re-boot hybrid container."), 2u);
}

TEST_F(NolvarenContainerManagerWebTest, BootsAtCreationWhenTheRuntimeHasBootedAndExposesOnlyTheDraftQueueWithoutHost) {
    ASSERT_EQ(bootRuntime(), "none");
    ASSERT_TRUE(eventually([&] { return bootstrapper()->isVWRBootstrapped(); }));

    auto manager = makeManager(nullptr);
    const auto& container = manager->hybridContainer();
    EXPECT_EQ(namespaces(*container).back(), "DastrelDraftQueue");
    EXPECT_EQ(logger->count("Did not call container bootstrap"), 0u);
    ASSERT_TRUE(waitForState(*container, RuntimeState::Kind::ready)) << container->runtimeController()->state().description();
    EXPECT_EQ(manifestRequests(), 1u);
}

}  // namespace
}  // namespace nolvaren
