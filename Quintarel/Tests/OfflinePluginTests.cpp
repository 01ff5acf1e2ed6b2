/*
 * Checks what the plugin demands of its platform and what it offers in return, on a test platform
 * whose registry entries are replaced one at a time. The creation tests look at the kind of error
 * and at the number of view providers registered. The RequiredAPI test wraps the registry, so that
 * the lookups made tell how far the checks ran. The remaining tests ask a PackletViewProvider for
 * views and open the returned elements to see which component and view model they hold. Tests that
 * alter the registry put its earlier state back before the next case.
 */
#include "Quintarel/Classes/Plugin/PlatformErrors.h"
#include "Quintarel/Classes/Plugin/QuintarelPlugin.h"
#include "Quintarel/Classes/Plugin/QuintarelPluginNavigation.h"
#include "Quintarel/Classes/Plugin/QuintarelPluginRouter.h"
#include "Quintarel/Classes/Plugin/RequiredAPI.h"
#include "Quintarel/Classes/Presentation/Download/PrimerViewModel.h"
#include "Quintarel/Classes/Presentation/Providers/PackletViewProvider.h"
#include "Quintarel/Classes/Presentation/ViewModels/PackletSearchListViewModel.h"
#include "Quintarel/Classes/Presentation/Views/Lists/PackletObjectsList.h"
#include "Quintarel/Classes/Presentation/Views/Lists/PackletRecordsList.h"
#include "Quintarel/Classes/Presentation/Views/Status/PackletStatusCard.h"
#include "Quintarel/Classes/Presentation/Views/Status/PackletSummaryCard.h"

#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Quintarel/Tests/OfflinePluginPlatform.h"
#include "Ravensel/RVLComponents/RVLSearchList.h"
#include "Tessaline/PluginType.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quintarel {
namespace {

namespace d = platform::declarative;
using tessaline::ServiceIdentifier;

// Asks the registry and notes the name of every identifier asked for, in order.
class RecordingServices final : public tessaline::ServiceProvider {
public:
    explicit RecordingServices(std::shared_ptr<tessaline::ServiceProvider> services) : services_(std::move(services)) {}
    // The name is noted before the lookup, so a service that turns out to be missing is recorded
    // as well.
    std::shared_ptr<tessaline::Service> getService(const ServiceIdentifier& identifier) const override {
        asked.push_back(identifier.name());
        return services_->getService(identifier);
    }
    mutable std::vector<std::string> asked;

private:
    std::shared_ptr<tessaline::ServiceProvider> services_;
};

// Runs `make` and gives the kind of the PlatformErrors it throws; exceptions of other types pass
// through to the test framework. When nothing is thrown the failure is recorded first, because the
// apisRequired returned afterwards could equal the kind a caller expects.
PlatformErrors::Kind errorOf(const std::function<void()>& make) {
    try {
        make();
    } catch (const PlatformErrors& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no PlatformErrors thrown";
    return PlatformErrors::Kind::apisRequired;
}

class OfflinePluginTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so work still waiting on the main queue is
    // handled while `platform` exists.
    void TearDown() override { platform::dispatch::MainQueue::drain(); }

    testing::OfflinePluginPlatform platform;
};

TEST_F(OfflinePluginTest, CreationNeedsEachRegistryServiceOfItsKind) {
    struct Case {
        ServiceIdentifier identifier;
        bool anyKind;  // only presence is checked
    };
    const std::vector<Case> cases{
        {{"GallowinManager", 1}, false},       {{"Orvessel", 1}, false},
        {{"Hestrand", 1}, false},              {{"UEMProviderService", 1}, true},
        {{"RVLViewProviderService", 1}, false}, {{"FeatureFlagManager", 0}, true},
        {{"QuintarelPrimer", 1}, false},
    };
    for (const auto& [identifier, anyKind] : cases) {
        // Kept so that the entry can be restored below; otherwise the next identifier would be
        // tested with two faults at once.
        const auto service = platform.registry->getService(identifier);
        const auto stranger = std::make_shared<testsupport::WorkerServicesManager>(nullptr);
        // The replacement has to be foreign to its entry. A FeatureFlagManager can't serve for the
        // whole table, since one entry bears that very name. Both branches are cast to the base
        // pointer because the conditional operator needs one common type.
        const auto other = identifier.name() == "GallowinManager"
                               ? std::shared_ptr<tessaline::Service>(std::make_shared<venhallow::FeatureFlagManager>())
                               : std::shared_ptr<tessaline::Service>(stranger);
        for (const auto& replacement : {std::shared_ptr<tessaline::Service>(), other}) {
            platform.registry->add(identifier, replacement);
            // Read afresh in each pass, because the creations that succeed leave a provider
            // behind: over the fourteen passes the count grows by two.
            const auto providers = platform.views->providers().size();
            const bool created = replacement && anyKind;
            if (created) {
                EXPECT_NO_THROW(QuintarelPlugin(platform.api())) << identifier.name();
            } else {
                EXPECT_EQ(errorOf([&] { QuintarelPlugin plugin(platform.api()); }),
                          PlatformErrors::Kind::servicesRequired)
                    << identifier.name() << (replacement ? " of another kind" : " missing");
            }
            // A creation that throws must leave the count as it was, so a refused plugin answers
            // for no views.
            EXPECT_EQ(platform.views->providers().size(), providers + (created ? 1 : 0)) << identifier.name();
        }
        platform.registry->add(identifier, service);
    }
    EXPECT_EQ(errorOf([] { QuintarelPlugin plugin(nullptr); }), PlatformErrors::Kind::servicesRequired);
}

TEST_F(OfflinePluginTest, CreationRegistersOneOfflineProviderAndItsRolesAreMadeOnceOverItsAPI) {
    const auto type = tessaline::PluginType::of<QuintarelPlugin>();
    EXPECT_EQ(type.name(), "Quintarel");
    const auto api = platform.api();
    auto plugin = type.make(api);
    const auto providers = platform.views->providers();
    ASSERT_EQ(providers.size(), 1u);
    const auto* provider = dynamic_cast<const PackletViewProvider*>(providers.front().get());
    ASSERT_TRUE(provider);
    ASSERT_TRUE(provider->primerVM());

    const auto navigation = plugin->navigation();
    EXPECT_EQ(plugin->navigation(), navigation);
    ASSERT_TRUE(std::dynamic_pointer_cast<QuintarelPluginNavigation>(navigation));
    EXPECT_EQ(std::dynamic_pointer_cast<QuintarelPluginNavigation>(navigation)->api(), api);
    const auto router = plugin->router();
    EXPECT_EQ(plugin->router(), router);
    EXPECT_EQ(std::dynamic_pointer_cast<QuintarelPluginRouter>(router)->platformAPI(), api);
    EXPECT_FALSE(plugin->velmora());

    // The setter is reached through the concrete type; a cast to a reference throws std::bad_cast
    // if the plugin is of another type. The null set here has to stay null, so navigation() must
    // tell a cleared role from one not yet made.
    auto& concrete = dynamic_cast<QuintarelPlugin&>(*plugin);
    concrete.setNavigation(nullptr);
    EXPECT_FALSE(plugin->navigation());
}

// Which registry entries a RequiredAPI asks for shows how far its checks got.
TEST_F(OfflinePluginTest, RequiredAPIChecksInOrderAndFailsAtTheFirstGap) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<tessaline::PlatformAPI>(std::shared_ptr<tessaline::ServiceProvider>)> api;
        // Alters platform.registry before the API is built; left empty where the gap lies in the
        // API itself.
        std::function<void()> change;
        std::vector<std::string> asked;
    };
    auto& p = platform;
    // Gives a factory for a BetaPlatformAPI with these four parts, null where a case wants a gap.
    // The parts are captured by value since the factory runs after this call has returned, the
    // platform by reference since it outlives the cases.
    const auto beta = [&p](std::shared_ptr<ivrendale::PrimingService> priming,
                           std::shared_ptr<ivrendale::PrimerProvider> primers, std::shared_ptr<tessaline::Cache> cache,
                           std::shared_ptr<tessaline::Logger> logger) {
        return [=, &p](std::shared_ptr<tessaline::ServiceProvider> services) -> std::shared_ptr<tessaline::PlatformAPI> {
            return std::make_shared<ivrendale::BetaPlatformAPI>(p.user(), p.navigation, p.network, cache,
                                                                p.instrumentation, nullptr, logger, services, primers,
                                                                priming);
        };
    };
    // One object, p.primers, fills both the priming service and the primer provider, so a case can
    // null either role alone.
    const auto full = beta(p.primers, p.primers, p.cache, p.logger);
    const std::vector<std::string> all{"UEMProviderService", "FeatureFlagManager", "QuintarelPrimer"};
    // The cases follow the order of the checks. The first four fail before any lookup, so nothing
    // has been asked for. The missing logger is noticed after UEMProviderService was asked for but
    // before FeatureFlagManager, which places its check between those two lookups.
    const std::vector<Case> cases{
        {"plain platform API with everything",
         [&p](auto services) {
             return std::make_shared<tessaline::PlatformAPI>(p.user(), p.navigation, p.network, p.cache,
                                                             p.instrumentation, nullptr, p.logger, services);
         },
         {}, {}},
        {"no priming service", beta(nullptr, p.primers, p.cache, p.logger), {}, {}},
        {"no primer provider", beta(p.primers, nullptr, p.cache, p.logger), {}, {}},
        {"no cache", beta(p.primers, p.primers, nullptr, p.logger), {}, {}},
        {"no layout provider", full, [&p] { p.registry->add({"UEMProviderService", 1}, nullptr); },
         {"UEMProviderService"}},
        {"layout provider of another kind", full,
         [&p] { p.registry->add({"UEMProviderService", 1}, std::make_shared<venhallow::FeatureFlagManager>()); },
         {"UEMProviderService"}},
        {"no logger", beta(p.primers, p.primers, p.cache, nullptr), {}, {"UEMProviderService"}},
        {"no feature flags", full, [&p] { p.registry->add({"FeatureFlagManager", 0}, nullptr); },
         {"UEMProviderService", "FeatureFlagManager"}},
        {"primer of another kind", full,
         [&p] { p.registry->add({"QuintarelPrimer", 1}, std::make_shared<venhallow::FeatureFlagManager>()); }, all},
    };
    for (const auto& [name, api, change, asked] : cases) {
        // Each case works on the registry of a fresh platform: the change functions write to
        // platform.registry, so after the swap they alter the fresh one and leave the fixture's
        // own registry untouched.
        testing::OfflinePluginPlatform fresh;
        std::swap(platform.registry, fresh.registry);
        if (change) change();
        auto services = std::make_shared<RecordingServices>(platform.registry);
        EXPECT_EQ(errorOf([&] { RequiredAPI required(api(services)); }), PlatformErrors::Kind::apisRequired) << name;
        EXPECT_EQ(services->asked, asked) << name;
        // Handed back so that the next case, and the successful build after the loop, find
        // complete entries.
        std::swap(platform.registry, fresh.registry);
    }
    auto services = std::make_shared<RecordingServices>(platform.registry);
    const RequiredAPI required(full(services));
    EXPECT_EQ(services->asked, all);
    EXPECT_EQ(required.quintarelPrimer, platform.primer);
    EXPECT_EQ(required.user.userId(), "005");
}

TEST_F(OfflinePluginTest, TheProviderAnswersExactlyTheFiveOfflineDefinitions) {
    const PackletViewProvider provider(PrimerViewModel::make(platform.primer));
    for (const char* definition :
         {"packlet/objectList", "packlet/recordsList", "packlet/summary", "packlet/status", "packlet/searchList"})
        EXPECT_TRUE(provider.canHandle(definition)) << definition;
    // The match is exact: another letter case, a foreign prefix or the bare prefix is refused.
    for (const char* definition : {"packlet/ObjectList", "rvl/list", "packlet", ""})
        EXPECT_FALSE(provider.canHandle(definition)) << definition;
}

TEST_F(OfflinePluginTest, ComponentsRenderEmptyWithoutTheRequiredAPIAndTheSearchGetsItsOwnModel) {
    const auto model = PrimerViewModel::make(platform.primer);
    const PackletViewProvider provider(model);
    const kestrimo::UVMView node("packlet/searchList", std::string("search"), {{"entityType", "Account"}},
                                 kestrimo::UVMRegions(std::nullopt));
    // Has the same parts and the full registry but is no BetaPlatformAPI, which RequiredAPI turns
    // down before it asks for any service.
    const auto plain = std::make_shared<tessaline::PlatformAPI>(platform.user(), platform.navigation, platform.network,
                                                                platform.cache, platform.instrumentation, nullptr,
                                                                platform.logger, platform.registry);
    for (const char* definition :
         {"packlet/objectList", "packlet/recordsList", "packlet/summary", "packlet/status", "packlet/searchList"}) {
        auto other = node;
        other.definition = definition;
        EXPECT_TRUE(provider.getView(other, ravensel::ComponentContext(std::nullopt, nullptr, plain)).isEmpty())
            << definition;
        EXPECT_TRUE(provider.getView(other, ravensel::ComponentContext()).isEmpty()) << definition;
    }

    const auto view = provider.getView(node, ravensel::ComponentContext(std::nullopt, nullptr, platform.api()));
    ASSERT_EQ(view.kind(), d::ElementKind::component);
    // A raw pointer into the element's payload, so `view` has to stay alive as long as `list` is
    // used.
    const auto* list = dynamic_cast<const ravensel::RVLSearchList*>(view.spec<d::ComponentSpec>().component.get());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->model.id, node.id);
    const auto search = std::dynamic_pointer_cast<PackletSearchListViewModel>(list->viewModel);
    ASSERT_TRUE(search);
    EXPECT_EQ(search->entityType(), "Account");
    const auto again = provider.getView(node, ravensel::ComponentContext(std::nullopt, nullptr, platform.api()));
    // The first view is still held, so a differing address really means a second model and not
    // memory used again.
    EXPECT_NE(dynamic_cast<const ravensel::RVLSearchList*>(again.spec<d::ComponentSpec>().component.get())->viewModel,
              list->viewModel);
}

// The component a provider view is made of, as a `T`.
template <class T>
const T* componentOf(const d::Element& view) {
    // The payload is read as a ComponentSpec only for component elements. Null also comes back for
    // a component of another class, so callers can assert on the result.
    if (view.kind() != d::ElementKind::component) return nullptr;
    return dynamic_cast<const T*>(view.spec<d::ComponentSpec>().component.get());
}

TEST_F(OfflinePluginTest, EveryOfflineComponentButTheSummaryShowsTheSharedViewModel) {
    const auto shared = PrimerViewModel::make(platform.primer);
    const PackletViewProvider provider(shared);
    const ravensel::ComponentContext context(std::nullopt, nullptr, platform.api());
    const auto view = [&](const char* definition) {
        return provider.getView(
            kestrimo::UVMView(definition, std::nullopt, {{"entityType", "Account"}}, kestrimo::UVMRegions(std::nullopt)),
            context);
    };
    const auto objects = view("packlet/objectList");
    const auto records = view("packlet/recordsList");
    const auto status = view("packlet/status");
    const auto summary = view("packlet/summary");
    ASSERT_TRUE(componentOf<PackletObjectsList>(objects));
    EXPECT_EQ(componentOf<PackletObjectsList>(objects)->primerVM, shared);
    ASSERT_TRUE(componentOf<PackletRecordsList>(records));
    EXPECT_EQ(componentOf<PackletRecordsList>(records)->primerVM, shared);
    EXPECT_EQ(componentOf<PackletRecordsList>(records)->entityType, "Account");
    ASSERT_TRUE(componentOf<PackletStatusCard>(status));
    EXPECT_EQ(componentOf<PackletStatusCard>(status)->primerViewModel, shared);
    ASSERT_TRUE(componentOf<PackletSummaryCard>(summary));
    // The summary holds a model of its own. Inequality alone would also hold for null, hence the
    // next check.
    EXPECT_NE(componentOf<PackletSummaryCard>(summary)->primerVM, shared);
    EXPECT_TRUE(componentOf<PackletSummaryCard>(summary)->primerVM);
}

}  // namespace
}  // namespace quintarel
