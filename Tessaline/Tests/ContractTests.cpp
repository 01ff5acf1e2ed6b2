/*
 * Checks behaviour that the Tessaline interfaces supply themselves, such as typed service lookup,
 * overloads with a default body and empty plugin parts. Small classes written here implement
 * little beyond what a test needs, and some note the calls that reach them. Tests of defaults call
 * through the base interface and look at those notes, which shows where a default forwards to.
 * Others check value types directly: identifiers, errors, time spans and request defaults.
 */
#include "Tessaline/Cache.h"
#include "Tessaline/Eventing.h"
#include "Tessaline/Instrumentation.h"
#include "Tessaline/Logger.h"
#include "Tessaline/NetRequest.h"
#include "Tessaline/Navigation.h"
#include "Tessaline/Network.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/PluginError.h"
#include "Tessaline/PluginType.h"
#include "Tessaline/Record.h"
#include "Tessaline/ServiceProvider.h"

#include <gtest/gtest.h>

#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessaline {
namespace {

using platform::foundation::URL;

User testUser() {
    return User("005xx", Org("00Dxx", std::nullopt), "user@example.com", "A User", std::nullopt, std::nullopt);
}

class FlagService : public Service {
public:
    // ServiceProvider::service<FlagService>() called without an argument is expected to look the
    // service up under this identifier.
    static ServiceIdentifier serviceIdentifier() { return ServiceIdentifier("FeatureFlagManager", 0); }
    void configure(std::shared_ptr<PlatformAPI> platformAPI) override { configuredWith = std::move(platformAPI); }
    std::shared_ptr<PlatformAPI> configuredWith;
};

// Has no identifier of its own; the test registers it under one it chooses, to stand for a service
// of a different class than the caller asked for.
class OtherService : public Service {
public:
    void configure(std::shared_ptr<PlatformAPI>) override {}
};

class Registry : public ServiceProvider {
public:
    void add(ServiceIdentifier identifier, std::shared_ptr<Service> service) {
        // `emplace` keeps the first service registered under an identifier; a later one with the
        // same identifier is dropped without notice.
        services_.emplace(std::move(identifier), std::move(service));
    }
    std::shared_ptr<Service> getService(const ServiceIdentifier& identifier) const override {
        auto it = services_.find(identifier);
        return it == services_.end() ? nullptr : it->second;
    }

private:
    // Lookup needs equal identifiers to hash alike, which ServiceIdentifierTest checks.
    std::unordered_map<ServiceIdentifier, std::shared_ptr<Service>> services_;
};

TEST(ServiceIdentifierTest, EqualityAndHashCoverNameCaseAndVersion) {
    const ServiceIdentifier identifier("QuickActionService", 1);
    struct Case {
        const char* name;
        ServiceIdentifier other;
        bool equal;
    };
    const std::vector<Case> cases = {
        {"same", ServiceIdentifier("QuickActionService", 1), true},
        {"other version", ServiceIdentifier("QuickActionService", 0), false},
        {"lower case name", ServiceIdentifier("quickactionservice", 1), false},
        {"trailing space", ServiceIdentifier("QuickActionService ", 1), false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(identifier == testCase.other, testCase.equal);
        // Hashes are compared for equal pairs alone, since different identifiers are allowed to
        // collide.
        if (testCase.equal) {
            EXPECT_EQ(std::hash<ServiceIdentifier>{}(identifier), std::hash<ServiceIdentifier>{}(testCase.other));
        }
    }
}

TEST(ServiceProviderTest, FindsTheRegisteredInstanceByExactIdentifier) {
    auto flags = std::make_shared<FlagService>();
    Registry registry;
    registry.add(FlagService::serviceIdentifier(), flags);
    registry.add(ServiceIdentifier("QuickActionService", 1), std::make_shared<OtherService>());

    EXPECT_EQ(registry.service<FlagService>(), flags);
    // The name is registered with version 0, so asking for version 1 finds nothing: there is no
    // fallback to another version.
    EXPECT_EQ(registry.getService(ServiceIdentifier("FeatureFlagManager", 1)), nullptr);
    EXPECT_EQ(registry.getService(ServiceIdentifier("quickactionservice", 1)), nullptr);
    EXPECT_NE(registry.getService(ServiceIdentifier("QuickActionService", 1)), nullptr);
    // getService finds an OtherService here, but it is not a FlagService, so the typed lookup
    // gives null instead of a wrongly typed pointer.
    EXPECT_EQ(registry.service<FlagService>(ServiceIdentifier("QuickActionService", 1)), nullptr)
        << "a service of another class counts as absent";
}

TEST(PlatformAPITest, HoldsWhatItIsGivenAndNothingElse) {
    // Absent capabilities are plain null pointers, so a caller has to test an accessor's result
    // before using it.
    const PlatformAPI empty(testUser(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(empty.user().userId(), "005xx");
    EXPECT_FALSE(empty.user().firstName());
    EXPECT_FALSE(empty.user().avatarURL());
    EXPECT_FALSE(empty.user().org().community());
    EXPECT_EQ(empty.navigation(), nullptr);
    EXPECT_EQ(empty.network(), nullptr);
    EXPECT_EQ(empty.cache(), nullptr);
    EXPECT_EQ(empty.instrumentation(), nullptr);
    EXPECT_EQ(empty.eventing(), nullptr);
    EXPECT_EQ(empty.logger(), nullptr);
    EXPECT_EQ(empty.serviceProvider(), nullptr);

    auto registry = std::make_shared<Registry>();
    const PlatformAPI withProvider(testUser(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, registry);
    EXPECT_EQ(withProvider.serviceProvider(), registry);
}

// Leaves router, navigation and velmora to Plugin, so a test sees the defaults. The static name()
// supplies the name that PluginType::of gives the type.
class BarePlugin : public Plugin {
public:
    static std::string name() { return "Bare"; }
    explicit BarePlugin(std::shared_ptr<PlatformAPI> platformAPI) : platformAPI(std::move(platformAPI)) {}
    std::shared_ptr<PlatformAPI> platformAPI;
};

class NetworkPlugin : public Plugin {
public:
    static std::string name() { return "NeedsNetwork"; }
    explicit NetworkPlugin(std::shared_ptr<PlatformAPI> platformAPI) {
        // Throwing from the constructor is how a plugin refuses a platform that lacks something it
        // needs; no object comes into being.
        if (!platformAPI->network()) throw PluginError::missingRequiredAPI("network");
    }
};

class MinimalNavigation : public PluginNavigation {
public:
    bool canHandle(const Destination&) override { return true; }
    std::optional<DestinationController> destinationController(const Destination&) override {
        return DestinationController(nullptr, std::nullopt);
    }
};

TEST(PluginTypeTest, TypesCreatePluginsAndDefaultsAreEmpty) {
    const std::vector<PluginType> types = {PluginType::of<BarePlugin>(), PluginType::of<NetworkPlugin>()};
    auto platformAPI =
        std::make_shared<PlatformAPI>(testUser(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);

    EXPECT_EQ(types[0].name(), "Bare");
    auto plugin = types[0].make(platformAPI);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<BarePlugin>(plugin)->platformAPI, platformAPI);
    EXPECT_EQ(plugin->router(), nullptr);
    EXPECT_EQ(plugin->navigation(), nullptr);
    EXPECT_EQ(plugin->velmora(), nullptr);

    EXPECT_EQ(types[1].name(), "NeedsNetwork");
    try {
        // The exception has to pass out of make as a PluginError. If make returned instead, the
        // next line records a failure; without that line the test would pass unnoticed.
        types[1].make(platformAPI);
        ADD_FAILURE() << "a plugin without its required capability must not be created";
    } catch (const PluginError& error) {
        EXPECT_EQ(error.kind(), PluginError::Kind::missingRequiredAPI);
        EXPECT_EQ(error.description(), "missingRequiredAPI(\"network\")");
    }
    EXPECT_EQ(PluginError::requirementsNotMet("no store").description(), "requirementsNotMet(reason: \"no store\")");

    MinimalNavigation navigation;
    EXPECT_TRUE(navigation.objectTypeAllowlist().empty());
    EXPECT_FALSE(
        navigation.destinationController(Record("001", std::nullopt, std::nullopt, {}))->preferredPresentation());
}

class RecordingNavigation : public Navigation {
public:
    // `org()` is dereferenced, so a destination passed here must have an org. The one-argument go
    // declared here also hides the base class's two-argument overload, so the test calls through a
    // Navigation reference.
    void go(const Destination& to) override { shown.push_back(to.org()->id()); }
    App::OpenResult open(const App&) override { return App::OpenResult::notOpen; }
    std::vector<std::string> shown;
};

TEST(NavigationContractTest, ReplaceDefaultsToPlainGo) {
    RecordingNavigation recording;
    Navigation& navigation = recording;
    const Record record("001", std::nullopt, Org("00D1", std::nullopt), {});
    navigation.go(record, true);
    // Both values of the replace flag end in the one-argument go, so the same org id is noted
    // twice.
    navigation.go(record, false);
    EXPECT_EQ(recording.shown, (std::vector<std::string>{"00D1", "00D1"}));
    EXPECT_EQ(navigation.open(App(URL::fromString("app://x").value(), 42)), App::OpenResult::notOpen);
}

class RecordingCache : public Cache {
public:
    bool save(const platform::foundation::Data& data, const std::string& key) override {
        // Noted before the answer is given, so a refused save appears in `saved` too.
        saved.emplace_back(key, data);
        return key != "refused";
    }
    std::optional<platform::foundation::Data> load(const std::string&) override { return std::nullopt; }
    bool remove(const std::string&) override { return false; }
    void clear() override {}
    std::vector<std::pair<std::string, platform::foundation::Data>> saved;
};

TEST(CacheContractTest, PiecesDefaultToOneSaveOfThemJoinedWithItsAnswer) {
    RecordingCache recording;
    Cache& cache = recording;
    // The empty piece adds nothing: the four join to {"records":[1,2]}. No pieces at all still
    // cause one save, of empty data, and its false answer is passed on.
    const std::string_view pieces[] = {"{\"records\":", "", "[1,2]", "}"};
    EXPECT_TRUE(cache.savePieces(pieces, "notes"));
    EXPECT_FALSE(cache.savePieces({}, "refused"));
    EXPECT_EQ(recording.saved, (std::vector<std::pair<std::string, platform::foundation::Data>>{
                                   {"notes", "{\"records\":[1,2]}"}, {"refused", ""}}));
}

class RecordingInstrumentation : public Instrumentation {
public:
    std::string startTransaction(const InstrumentationEvent&) override { return "T1"; }
    void stopTransaction(const std::string& transactionID) override { stopped.push_back(transactionID); }
    void logEvent(const InstrumentationEvent&) override {}
    void logEvent(const InstrumentationEvent&, const std::optional<std::string>&) override {}
    std::vector<std::string> stopped;
};

TEST(InstrumentationContractTest, StopWithEventDefaultsToPlainStop) {
    RecordingInstrumentation recording;
    // Called through the base type, because the one-argument stopTransaction in the recorder hides
    // the overload that takes an event.
    Instrumentation& instrumentation = recording;
    const InstrumentationEvent event("sync", std::nullopt, InstrumentationEvent::SchemaType::perf, std::nullopt,
                                     std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    instrumentation.stopTransaction("T1", event);
    instrumentation.stopTransaction("T2", std::nullopt);
    EXPECT_EQ(recording.stopped, (std::vector<std::string>{"T1", "T2"}));
}

TEST(InstrumentationContractTest, PerfTimeDuration) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* name;
        std::optional<std::int64_t> start;
        std::optional<std::int64_t> end;
        std::int64_t expected;
    };
    // Duration is end minus start, zero when either is missing, and may be negative. kMax - (-10)
    // and kMin - 10 do not fit 64 bits, and signed overflow is undefined in C++, so the result has
    // to be held at the limit. 0 to kMax fits exactly and must not be altered.
    const std::vector<Case> cases = {
        {"both present", 1'000, 1'250, 250},
        {"end earlier", 1'250, 1'000, -250},
        {"no start", std::nullopt, 1'000, 0},
        {"no end", 1'000, std::nullopt, 0},
        {"neither", std::nullopt, std::nullopt, 0},
        {"overflow upwards saturates", -10, kMax, kMax},
        {"overflow downwards saturates", 10, kMin, kMin},
        {"largest representable span", 0, kMax, kMax},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(InstrumentationEvent::PerfTime(testCase.start, testCase.end).duration(), testCase.expected);
    }
}

TEST(NetRequestContractTest, StartsWithoutAuthenticationChoiceAndWithRefreshOn403) {
    // Built from a URLRequest alone, so the two flags have the values NetRequest gives them by
    // itself.
    NetRequest request(platform::foundation::URLRequest(URL::fromString("/services/data/v58.0/theme").value()));
    EXPECT_FALSE(request.requiresAuthentication);
    EXPECT_TRUE(request.shouldRefreshOn403);
}

}  // namespace
}  // namespace tessaline
