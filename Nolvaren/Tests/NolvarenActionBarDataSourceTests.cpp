// The action bar's data source and icon fetcher against the local HTTPS platform server: the record
// layout's quick actions through the real quick action service and cache, icons through the real icon
// service, and the mapping of a quick action to the bar's model.
#include "Nolvaren/Classes/Domain/Data/NolvarenActionBarDataSource.h"
#include "Nolvaren/Classes/Domain/Data/NolvarenIconFetcher.h"
#include "Nolvaren/Classes/NolvarenLogger.h"

#include "Orvessel/Classes/Orvessel.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Outside/TessalineImplementation/NetworkProvider.h"
#include "Pellimore/Services/QuickActionService/QuickActionService.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/UI/Make.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/MainQueueWait.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/QuickAction.h"
#include "Tessaline/Record.h"
#include "Yarrowel/ActionBar/NativeActionBarView.h"
#include "Yarrowel/Configuration/YarrowelConfiguration.h"
#include "Yarrowel/Configuration/YarrowelMoreActionsPresenterProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace nolvaren {
namespace {

using platform::foundation::JSON;
using platform::foundation::Result;
using testsupport::PlatformServer;
using testsupport::RecordedRequest;
using testsupport::ServerResponse;

// Drives a data source and an action bar through real loads and checks what the bar ends up
// showing. The fixture points process-wide settings (current account, trust anchor, logger) at its
// own objects and clears them on teardown. Its server answers the layout query from `rows`, and
// load() starts a load, then waits on the answer counter of the forwarding service before anything
// is checked. Loads within a test share one cache, which is how the later ones meet a cached
// answer. The mapping tests at the end call the model builder directly and need no server.
constexpr const char* kQueryPath = "/services/data/v56.0/query";

// Forwards to the real service and counts the answers it has handed back.
class CountingQuickActions : public pellimore::QuickActionServicing {
public:
    explicit CountingQuickActions(std::shared_ptr<pellimore::QuickActionService> service)
        : service_(std::move(service)) {}
    // Not forwarded: the fixture gives the real service its network and cache itself.
    void configure(std::shared_ptr<tessaline::PlatformAPI>) override {}
    void fetchQuickActions(const std::vector<std::string>& names, pellimore::QuickActionRequestType type,
                           bool useCache, Callback callback) override {
        service_->fetchQuickActions(names, type, useCache,
                                    [this, callback = std::move(callback)](Result<pellimore::QuickActionFetchResult> r) {
                                        // The callback runs before the count goes up, so a wait
                                        // that sees the new count knows the data source has
                                        // already handled that answer. The captured `this` means
                                        // this object must outlive every pending answer.
                                        callback(std::move(r));
                                        ++answers;
                                    });
    }
    std::atomic<int> answers{0};

private:
    std::shared_ptr<pellimore::QuickActionService> service_;
};

class NoPresenter : public yarrowel::YarrowelMoreActionsPresenterProvider {
public:
    std::shared_ptr<platform::ui::ViewController> presenter(yarrowel::NativeActionBarView&) override { return nullptr; }
};

// A layout row of the record layout query's answer.
JSON layoutRow(const std::string& apiName, const std::string& label) {
    return {{"ActionListContext", "Record"}, {"ApiName", apiName}, {"Label", label},
            {"Subtype", "VelmoraWebComponent"}, {"Type", "QuickAction"}, {"Id", "0JV" + apiName}};
}

class NolvarenActionBarServerTest : public ::testing::Test {
protected:
    NolvarenActionBarServerTest() {
        server.start();
        outside::quorvanesdk::QVOAuthCredentials::Endpoints endpoints;
        endpoints.instanceUrl = platform::foundation::URL::fromString(server.baseURL());
        outside::quorvanesdk::QVUserAccountManager::shared().setCurrentUser(
            std::make_shared<outside::quorvanesdk::QVUserAccount>(
                "005", "00D", std::make_shared<outside::quorvanesdk::QVOAuthCredentials>(endpoints, "tok")));
        // The local server's certificate comes from its own authority, which the client has to be
        // told to accept for HTTPS.
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
        service->setNetwork(std::make_shared<outside::tessalineimplementation::NetworkProvider>());
        service->setCache(cache);
        NolvarenLogger::setProvidedLogger(logger);
        // Five rows give three shown actions: view and create are left out, while Recreate stays
        // although its name ends in the same letters as create.
        setLayoutRows({layoutRow("Account.view", "View"), layoutRow("Account.create", "New"),
                       layoutRow("Account.LogACall", "Log a Call"), layoutRow("Account.recreate", "Recreate"),
                       layoutRow("Account.Note", "Note")});
        // Reads `rows` at each request, so a test that calls setLayoutRows between loads changes
        // the next answer. The lock is shared with that setter, as the handler may run on another
        // thread.
        server.on("GET", kQueryPath, [this](const RecordedRequest&) {
            std::lock_guard lock(mutex);
            return ServerResponse::json(JSON{{"totalSize", rows.size()}, {"done", true}, {"records", rows}}.dump());
        });
    }
    ~NolvarenActionBarServerTest() override {
        // These settings outlive the fixture, so each is put back to empty for the next test.
        NolvarenLogger::setProvidedLogger(nullptr);
        outside::quorvanesdk::QVUserAccountManager::shared().setCurrentUser(nullptr);
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt);
        // The query handler uses `mutex` and `rows`, which are destroyed before `server`, so the
        // server is stopped while both still exist.
        server.stop();
    }

    void setLayoutRows(std::vector<JSON> newRows) {
        std::lock_guard lock(mutex);
        rows = std::move(newRows);
    }
    std::shared_ptr<yarrowel::NativeActionBarView> makeBar() {
        // The icon fetcher gets a null registry, so these bars have no icon service to ask; icons
        // have their own test.
        yarrowel::YarrowelConfiguration configuration(
            [] {
                using Colors = yarrowel::YarrowelAppearance::Colors;
                using Fonts = yarrowel::YarrowelAppearance::Fonts;
                return std::make_shared<yarrowel::YarrowelAppearance>(Colors::blue(), Colors::moreActions(),
                                                                      Fonts::moreActions(), Colors::actionTitle(),
                                                                      Fonts::actionTitle(), Colors::iconBackgroud(), false);
            },
            [] { return std::make_shared<NolvarenIconFetcher>(nullptr); },
            [] { return std::make_shared<NoPresenter>(); });
        return platform::ui::make<yarrowel::NativeActionBarView>(platform::ui::Rect{{0, 0}, {400, 73}}, configuration);
    }
    // A data source over the counting service, wired to `bar`, loaded until `answers` answers came.
    std::shared_ptr<NolvarenActionBarDataSource> load(const std::shared_ptr<yarrowel::NativeActionBarView>& bar,
                                                      int answers) {
        auto source = std::make_shared<NolvarenActionBarDataSource>(counting, "Account");
        bar->dataSource = source;
        source->setActionBar(bar);
        // Taken before loading, since a cached answer may arrive at once. The wait is for new
        // answers only: after a first load the count is 1, so a load expecting 2 waits for 3. The
        // comparison is for equality, so the expected number has to be exact.
        const int before = counting->answers;
        source->loadData();
        testsupport::drainMainUntil([&] { return counting->answers == before + answers; }, std::chrono::seconds(10),
                                    "quick actions");
        // Runs main-queue work the last answer may have left behind, so the bar is settled before
        // the checks.
        platform::dispatch::MainQueue::drain();
        return source;
    }
    static std::vector<std::string> labels(const std::vector<yarrowel::ActionModel>& models) {
        std::vector<std::string> result;
        for (const auto& model : models) result.push_back(model.label());
        return result;
    }

    PlatformServer server;
    std::shared_ptr<pellimore::QuickActionService> service = std::make_shared<pellimore::QuickActionService>();
    std::shared_ptr<CountingQuickActions> counting = std::make_shared<CountingQuickActions>(service);
    std::shared_ptr<testsupport::InMemoryCache> cache = std::make_shared<testsupport::InMemoryCache>();
    std::shared_ptr<testsupport::RecordingLogger> logger = std::make_shared<testsupport::RecordingLogger>();
    std::mutex mutex;
    std::vector<JSON> rows;
};

TEST_F(NolvarenActionBarServerTest, ShowsTheCachedAnswerThenRefreshesOnceAndReloadsOnlyOnChange) {
    // Nothing cached: one network answer, no refresh.
    auto bar = makeBar();
    auto first = load(bar, 1);
    EXPECT_EQ(labels(first->actionModels()), (std::vector<std::string>{"Log a Call", "Recreate", "Note"}));
    EXPECT_EQ(bar->getActionViews().size(), 3u);
    EXPECT_EQ(server.requests(kQueryPath).size(), 1u);
    // Index 2 is the last of three models; index 3 is past the end and gives no model rather than
    // failing.
    EXPECT_EQ(first->modelForIndex(2)->devNameOrId(), "Account.Note");
    EXPECT_EQ(first->modelForIndex(3), std::nullopt);

    // Cached: shown at once, then one network request; the same answer rebuilds nothing.
    auto sameBar = makeBar();
    auto second = load(sameBar, 2);
    EXPECT_EQ(server.requests(kQueryPath).size(), 2u);
    EXPECT_EQ(labels(second->actionModels()), (std::vector<std::string>{"Log a Call", "Recreate", "Note"}));
    const auto shownView = sameBar->getActionViews().at(0);
    platform::dispatch::MainQueue::drain();
    EXPECT_EQ(sameBar->getActionViews().at(0), shownView);

    // Cached, and the server has changed: the bar shows the cached list, then the new one.
    setLayoutRows({layoutRow("Account.view", "View"), layoutRow("Account.Note", "Note")});
    auto changedBar = makeBar();
    auto third = load(changedBar, 2);
    // View is left out of the two rows, so just Note remains. The request total is now 3, one for
    // each load: the cached answers cost none.
    EXPECT_EQ(labels(third->actionModels()), (std::vector<std::string>{"Note"}));
    EXPECT_EQ(changedBar->getActionViews().size(), 1u);
    EXPECT_EQ(server.requests(kQueryPath).size(), 3u);
}

TEST_F(NolvarenActionBarServerTest, AFailedFirstLoadIsLoggedAndLeavesTheBarEmpty) {
    server.setFailureMode(PlatformServer::FailureMode::internalServerError);
    auto bar = makeBar();
    // With nothing cached, the failure is the single answer, and it counts like a success, so
    // load() still returns.
    auto source = load(bar, 1);
    EXPECT_TRUE(source->isEmpty());
    EXPECT_EQ(logger->count("Failed to fetch quick actions ", tessaline::LogLevel::error), 1u);
    EXPECT_EQ(server.requests(kQueryPath).size(), 1u);
}

TEST_F(NolvarenActionBarServerTest, FetchesIconsThroughTheIconServiceOnlyWhenItIsRegistered) {
    // Starts empty and is passed to each fetcher, so adding a service later changes what the next
    // fetch finds.
    auto registry = std::make_shared<testsupport::ServiceRegistry>();
    auto api = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", std::nullopt), "u@example.com", "U", std::nullopt, std::nullopt),
        nullptr, nullptr, cache, std::make_shared<testsupport::RecordingInstrumentation>(), nullptr, logger, registry);
    const auto iconURL = *platform::foundation::URL::fromString(server.url("/icons/action.png"));

    struct Fetched {
        std::atomic<bool> done{false};
        std::optional<platform::ui::Image> image;
    };
    auto fetch = [&](const platform::foundation::URL& url) {
        // Shared with the callback, so an answer that comes after the wait has given up still
        // writes to live memory.
        auto fetched = std::make_shared<Fetched>();
        // The fetcher is a temporary, gone before the wait begins, so an answer that comes later
        // has to arrive without it.
        NolvarenIconFetcher(registry).image(url, "action_bar_image_key_Account", [fetched](auto image) {
            // The image is stored before the atomic flag is set, so the waiting thread cannot see
            // `done` without it.
            fetched->image = std::move(image);
            fetched->done = true;
        });
        testsupport::drainMainUntil([&] { return fetched->done.load(); }, std::chrono::seconds(10), "icon");
        return fetched->image;
    };

    // No service means no image and no request, but the callback must still be called, or the wait
    // would run out.
    EXPECT_EQ(fetch(iconURL), std::nullopt);
    EXPECT_TRUE(server.requests("/icons/action.png").empty());

    registry->add(orvessel::Orvessel::serviceIdentifier(), orvessel::Orvessel::make(api, 604800));
    auto icon = fetch(iconURL);
    ASSERT_TRUE(icon);
    EXPECT_GT(icon->size().width, 0);
    EXPECT_EQ(fetch(*platform::foundation::URL::fromString(server.url("/icons/missing.png"))), std::nullopt);
    // The registry holds a service made from an api that was itself given this registry. Emptying
    // it breaks any loop of owners this forms, which would otherwise keep them all alive after the
    // test.
    registry->removeAll();
}

// The mapping of one quick action to the bar's model.
struct MappingCase {
    // Becomes the end of the test's name, so it must be unique among the cases and use only
    // characters GoogleTest allows there.
    const char* name;
    JSON attributes;
    std::string label;
    // Not optional, unlike the icon and width: a model without a color holds an empty string, not
    // an absent value.
    std::string color;
    std::optional<std::string> icon;
    std::optional<int64_t> width;
};

class NolvarenActionModelMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(NolvarenActionModelMappingTest, MapsAttributes) {
    const auto& row = GetParam();
    tessaline::QuickAction action("Account.Do", row.attributes, std::nullopt, std::nullopt, std::nullopt);
    auto models = NolvarenActionBarDataSource::makeActionModels({action}, "Account");
    ASSERT_EQ(models.size(), 1u);
    const auto& model = models[0];
    EXPECT_EQ(model.label(), row.label);
    // A color gets a leading #: 1B96FF becomes #1B96FF. A missing, null or empty one gives an
    // empty string, not a lone #.
    EXPECT_EQ(model.primaryColor(), std::optional(row.color));
    EXPECT_EQ(model.iconUrl() ? std::optional(model.iconUrl()->absoluteString()) : std::nullopt, row.icon);
    EXPECT_EQ(model.iconWidth(), row.width);
    EXPECT_EQ(model.apiName(), "Account");
    EXPECT_EQ(model.devNameOrId(), "Account.Do");
    EXPECT_EQ(model.actionListContext(), "");
    EXPECT_EQ(model.targetId(), std::nullopt);
}

// The last case gives values of the wrong type: the label 7 becomes empty, the image 3 gives no
// address, and the width 4.5 is dropped rather than rounded to 4. Empty text for the image or
// width counts as absent too.
INSTANTIATE_TEST_SUITE_P(
    Attributes, NolvarenActionModelMappingTest,
    ::testing::Values(
        MappingCase{"all", {{"label", "Call"}, {"primaryColor", "1B96FF"}, {"imageURL", "https://x/i.png"}, {"iconWidth", 40}},
                    "Call", "#1B96FF", "https://x/i.png", 40},
        MappingCase{"noColor", {{"label", "Call"}}, "Call", "", std::nullopt, std::nullopt},
        MappingCase{"nullColor", {{"label", "Call"}, {"primaryColor", nullptr}}, "Call", "", std::nullopt, std::nullopt},
        MappingCase{"emptyColor", {{"label", "Call"}, {"primaryColor", ""}}, "Call", "", std::nullopt, std::nullopt},
        MappingCase{"noLabel", {{"imageURL", ""}, {"iconWidth", ""}}, "", "", std::nullopt, std::nullopt},
        MappingCase{"notText", {{"label", 7}, {"imageURL", 3}, {"iconWidth", 4.5}}, "", "", std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NolvarenActionBarDataSourceTest, LeavesOutViewAndCreateAndIndexesWithinBounds) {
    tessaline::Record target("001A", "Account", std::nullopt, std::nullopt);
    std::vector<tessaline::QuickAction> actions;
    // The names recreate and viewer are near misses: one ends with create, the other starts with
    // view. Both must be kept, so a filter that matched only part of a name would fail here.
    for (const auto* name : {"Account.view", "Account.LogACall", "Account.create", "Account.recreate", "Account.viewer"}) {
        actions.emplace_back(name, JSON::object(), target, std::nullopt, std::nullopt);
    }
    auto models = NolvarenActionBarDataSource::makeActionModels(actions, "Account");
    std::vector<std::string> names;
    for (const auto& model : models) names.push_back(model.devNameOrId());
    EXPECT_EQ(names, (std::vector<std::string>{"Account.LogACall", "Account.recreate", "Account.viewer"}));
    EXPECT_EQ(models[0].targetId(), "001A");
    EXPECT_EQ(models[0].targetObject(), "Account");

    // The null service is not reached, as nothing is loaded.
    NolvarenActionBarDataSource source(nullptr, "Account");
    EXPECT_TRUE(source.isEmpty());
    EXPECT_EQ(source.modelForIndex(0), std::nullopt);
    // A negative index must be caught before it is used as an unsigned one, where -1 would become
    // a huge number.
    EXPECT_EQ(source.modelForIndex(-1), std::nullopt);
}

}  // namespace
}  // namespace nolvaren
