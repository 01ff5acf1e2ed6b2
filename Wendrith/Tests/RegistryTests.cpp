#include "Wendrith/Classes/FeatureFlagQuery.h"
#include "Wendrith/Classes/WendrithPluginRouter.h"
#include "Wendrith/Classes/WendrithPrimerProvider.h"
#include "Wendrith/Classes/WendrithServiceProvider.h"

#include "Tessaline/ObjectHome.h"
#include "Tessaline/Record.h"
#include "Venhallow/FeatureFlagManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wendrith {
namespace {

using tessaline::ServiceIdentifier;

class NamedService : public tessaline::Service {
public:
    void configure(std::shared_ptr<tessaline::PlatformAPI>) override {}
};

// Neither overload runs its callback, so priming through this class would not complete; the test
// compares only object identity.
class NoPrimer : public ivrendale::Primeable {
public:
    void prime(std::shared_ptr<const ivrendale::PrimingParams>, Callback) override {}
    void prime(std::shared_ptr<const ivrendale::PrimingParams>, std::optional<std::string>, Callback) override {}
};

// Rewrites every destination into an object home of its own type name, or passes.
class RewritingRouter : public tessaline::PluginRouter {
public:
    // An empty `rewriteTo` makes the router pass: canRoute() is false and route() returns an empty
    // destination, so the two answers agree.
    explicit RewritingRouter(std::optional<std::string> rewriteTo) : rewriteTo_(std::move(rewriteTo)) {}
    bool canRoute(const tessaline::Destination&) override { return rewriteTo_.has_value(); }
    tessaline::AnyDestination route(const tessaline::Destination&) override {
        if (!rewriteTo_) return {};
        return tessaline::ObjectHome(*rewriteTo_, std::nullopt, {});
    }

private:
    std::optional<std::string> rewriteTo_;
};

TEST(WendrithServiceProviderTest, FindsOnlyUnderTheSameNameAndVersionAndReplacesAnEqualIdentifier) {
    auto registry = std::make_shared<WendrithServiceProvider>();
    auto first = std::make_shared<NamedService>();
    auto second = std::make_shared<NamedService>();
    registry->addService({"Flags", 1}, first);
    EXPECT_EQ(registry->getService({"Flags", 1}), first);
    // Name and version must both match: version 0 does not find version 1, and the name is
    // case-sensitive.
    EXPECT_EQ(registry->getService({"Flags", 0}), nullptr);
    EXPECT_EQ(registry->getService({"flags", 1}), nullptr);
    registry->addService({"Flags", 1}, second);
    EXPECT_EQ(registry->getService({"Flags", 1}), second);
    EXPECT_EQ(registry->servicesById().size(), 1u);
    EXPECT_EQ(registry->getServiceProvider().get(), registry.get());
    // Setting the map replaces all entries, so an empty map also drops the service added above.
    registry->setServicesById({});
    EXPECT_EQ(registry->getService({"Flags", 1}), nullptr);
}

TEST(FeatureFlagQueryTest, AsksOnlyAFlagManagerRegisteredUnderVersionZero) {
    auto flags = std::make_shared<venhallow::FeatureFlagManager>();
    flags->setFlags({venhallow::FeatureFlag("MobileBuilder", "Release", {}, true, std::nullopt, std::nullopt)});
    const struct {
        const char* name;
        ServiceIdentifier identifier;
        std::shared_ptr<tessaline::Service> service;
        bool expected;
    } cases[] = {
        {"flag manager, version 0", venhallow::FeatureFlagManager::serviceIdentifier(), flags, true},
        {"flag manager, version 1", {"FeatureFlagManager", 1}, flags, false},
        {"another type", venhallow::FeatureFlagManager::serviceIdentifier(), std::make_shared<NamedService>(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WendrithServiceProvider registry;
        // Asked before anything is registered: a registry without a flag manager answers false
        // rather than failing.
        EXPECT_FALSE(isFeatureEnabled(registry, "MobileBuilder"));
        registry.addService(c.identifier, c.service);
        EXPECT_EQ(isFeatureEnabled(registry, "MobileBuilder"), c.expected);
        // A flag the manager does not hold is off, even in the case where the manager itself is
        // found.
        EXPECT_FALSE(isFeatureEnabled(registry, "Packlet.newExperience"));
    }
}

TEST(WendrithPrimerProviderTest, UnregisteringRemovesEveryEntryOfThatObjectAndKeepsTheOrder) {
    WendrithPrimerProvider provider;
    auto a = std::make_shared<NoPrimer>();
    auto b = std::make_shared<NoPrimer>();
    auto c = std::make_shared<NoPrimer>();
    provider.registerPrimer(a);
    provider.registerPrimer(b);
    provider.registerPrimer(a);
    provider.registerPrimer(c);
    const auto before = provider.getPrimers();
    provider.unregisterPrimer(a);
    // This object has the same type as the others but was not registered, so the list must stay as
    // it is: removal goes by object, not by type. Of a, b, a, c only b, c remain after both calls.
    provider.unregisterPrimer(std::make_shared<NoPrimer>());
    const std::vector<std::shared_ptr<ivrendale::Primeable>> expected{b, c};
    EXPECT_EQ(provider.getPrimers(), expected);
    EXPECT_EQ(before.size(), 4u);  // a list handed out earlier does not change
}

TEST(WendrithPluginRouterTest, TheFirstRouterThatRewritesWins) {
    const tessaline::Record record("001", "Account", std::nullopt, {});
    const struct {
        const char* name;
        std::vector<std::optional<std::string>> rewrites;
        bool canRoute;
        std::optional<std::string> routedTo;
    } cases[] = {
        {"no routers", {}, false, std::nullopt},
        {"none rewrites", {std::nullopt, std::nullopt}, false, std::nullopt},
        {"both rewrite", {"First", "Second"}, true, "First"},
        {"only the later rewrites", {std::nullopt, "Second"}, true, "Second"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<tessaline::PluginRouter>> routers;
        // Each entry becomes one router in the same order; nullopt makes one that passes. For
        // {nullopt, "Second"} the first router declines and the second returns an object home of
        // type "Second".
        for (const auto& rewrite : c.rewrites) routers.push_back(std::make_shared<RewritingRouter>(rewrite));
        WendrithPluginRouter router(routers);
        EXPECT_EQ(router.canRoute(record), c.canRoute);
        const auto routed = router.route(record);
        const auto* home = routed.as<tessaline::ObjectHome>();
        // The record going in is not an object home, so a null `home` means that no router rewrote
        // it, which is compared as nullopt.
        EXPECT_EQ(home ? std::optional<std::string>(home->type()) : std::nullopt, c.routedTo);
    }
}

}  // namespace
}  // namespace wendrith
