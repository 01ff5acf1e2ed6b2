/*
 * Builds the page host, the node mapper and the error view through a test driver and checks what
 * they draw, log and report. In the page tests the test acts as the page's owner: it fills the
 * shared `RVLRootVM`, lets the driver settle so that the page is rebuilt, then reads the drawn
 * elements and the events kept by the recording instrumentation. Those events pile up for the life
 * of a `HostPlatform`, so expected totals grow within a test unless the platform is replaced. The
 * remaining tests show single components without a page, or read the shipped bundle directly.
 */
#include "Ravensel/Mapper/UVMMap.h"
#include "Ravensel/Mapper/UVMMapper.h"
#include "Ravensel/RVLComponents/RVLErrorView.h"
#include "Ravensel/RVLComponents/RVLRootView.h"
#include "Ravensel/RVLComponents/ViewModels/RVLRootVM.h"
#include "Ravensel/Tests/PageTestSupport.h"
#include "Ravensel/Tests/RenderFixture.h"
#include "Ravensel/Tests/TestBundle.h"
#include "Ravensel/Utilities/StencilUtilities.h"

#include "Outside/Observability/SchemaData.h"
#include "Outside/Observability/Schemas/Qv_OfflineApp_Rvl.pb.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/UI/Image.h"
#include "Skelmira/QuillomarData.h"

#include <gtest/gtest.h>

namespace ravensel {
namespace {

namespace d = platform::declarative;
using outside::observability::Qv_OfflineApp_Rvl;
using testing::ContextProbe;
using testing::document;
using testing::HostPlatform;
using testing::LabelProvider;
using testing::node;

// Read from the shipped bundle, so rewording a text there does not break the comparisons below.
std::string errorText() { return testing::shippedText("rvl_uem_error_text"); }
std::string tryAgainText() { return testing::shippedText("rvl_uem_error_try_again"); }

// A document whose root node is `root` (a node's JSON text).
std::string page(const std::string& root) {
    return R"({"view": )" + root + R"(, "target": "mobile", "apiName": "Home", "id": "0Mh01"})";
}

// Three nodes of custom types, drawn by a LabelProvider("page").
constexpr const char* kThreeLabels =
    R"({"definition": "rvl/layout", "properties": {}, "regions": {"components": {"name": "c", "components": [
        {"definition": "test/a", "regions": {}}, {"definition": "test/b", "regions": {}},
        {"definition": "test/c", "regions": {}}]}}})";

// Gives each test a platform whose provider draws `test/a` to `test/c` as text, so the page's text
// tells which nodes were built and in what order.
class PageHostTest : public testing::RenderFixture {
protected:
    PageHostTest() {
        platform->views->registerProvider(
            std::make_shared<LabelProvider>("page", std::vector<std::string>{"test/a", "test/b", "test/c"}));
    }

    // Without `withRefresh` the function stays empty, which stands for an owner that offers no
    // refresh. The view shares `viewModel` with the test, so later changes to it reach the page
    // already shown.
    d::Driver& showPage(std::optional<std::string> appId = "home.json", bool withRefresh = true) {
        std::function<void()> refresh;
        if (withRefresh) refresh = [this] { ++refreshes; };
        return show(d::component<RVLRootView>(viewModel, nullptr, platform->api, std::move(appId), refresh));
    }

    // The owner's part: a document, a transaction, then complete.
    void complete(const std::string& rootNode, std::optional<std::string> transaction = "transaction-1") {
        // The loading state goes last, so the page is not marked complete while the old document
        // or transaction is still in place.
        viewModel->transactionId = std::move(transaction);
        viewModel->uvmRoot = document(page(rootNode));
        viewModel->loadingState = LoadingState::complete;
    }

    // The transactions stopped with a page-view event, and the schema message of each.
    std::vector<std::pair<std::string, Qv_OfflineApp_Rvl>> reports() const {
        // Collects all events since the platform was made, in the order recorded, and checks on
        // the way that each is a native page view.
        std::vector<std::pair<std::string, Qv_OfflineApp_Rvl>> found;
        for (const auto& [id, event] : platform->instrumentation->stoppedWithEvent()) {
            EXPECT_EQ(event->name, "RVLPage");
            EXPECT_EQ(event->schemaType, tessaline::InstrumentationEvent::SchemaType::pageView);
            EXPECT_EQ(event->page->context, "native");
            auto message =
                outside::observability::messageFromSchemaData(event->attributes->at(skelmira::QuillomarData));
            // The cast is to a reference, so a message of another type throws and fails the test.
            // The message is copied because `message` ends with the loop pass.
            found.emplace_back(id, dynamic_cast<const Qv_OfflineApp_Rvl&>(*message));
        }
        return found;
    }

    std::unique_ptr<HostPlatform> platform = std::make_unique<HostPlatform>();
    std::shared_ptr<RVLRootVM> viewModel = std::make_shared<RVLRootVM>();
    int refreshes = 0;
};

// Both `error` and `empty` draw the error view without reporting, whereas `complete` without a
// document draws the same view and does report, as a failure.
TEST_F(PageHostTest, EachLoadingStateShowsItsViewAndOnlyACompleteStateReports) {
    struct Case {
        const char* name;
        LoadingState state;
        bool withDocument;
        const char* shows;  // "skeleton", "error" or the page's text
        // Empty means that no event is expected, which differs from `false`, an event reporting
        // failure.
        std::optional<bool> reportedSuccess;
    } cases[] = {
        {"loading", LoadingState::loading, true, "skeleton", std::nullopt},
        {"error", LoadingState::error, true, "error", std::nullopt},
        {"empty", LoadingState::empty, false, "error", std::nullopt},
        {"complete without document", LoadingState::complete, false, "error", false},
        {"complete", LoadingState::complete, true, "page: test/a page: test/b page: test/c", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view model and platform for each case keep earlier events out of `reports()`. The
        // constructor's provider went to the old platform, so it has to be registered again.
        viewModel = std::make_shared<RVLRootVM>();
        platform = std::make_unique<HostPlatform>();
        platform->views->registerProvider(
            std::make_shared<LabelProvider>("page", std::vector<std::string>{"test/a", "test/b", "test/c"}));
        // Set in every case, so a missing report comes from the loading state and not from a
        // missing transaction.
        viewModel->transactionId = "transaction-1";
        if (c.withDocument) viewModel->uvmRoot = document(page(kThreeLabels));
        viewModel->loadingState = c.state;
        auto& driver = showPage();

        const std::string shows = c.shows;
        // Checks both directions: the stencil must be there for the skeleton and absent for all
        // other views.
        EXPECT_EQ(driver.findIfAny("CardStencil").has_value(), shows == "skeleton");
        if (shows == "error") {
            EXPECT_EQ(driver.text(driver.root()), errorText() + " " + tryAgainText());
        } else if (shows != "skeleton") {
            EXPECT_EQ(driver.text(driver.root()), shows);
        }
        const auto sent = reports();
        ASSERT_EQ(sent.size(), c.reportedSuccess ? 1u : 0u);
        if (c.reportedSuccess) {
            EXPECT_EQ(sent[0].second.is_success(), *c.reportedSuccess);
            EXPECT_EQ(sent[0].second.status_message(), *c.reportedSuccess ? "" : "Failed to load RVL Page.");
            EXPECT_EQ(sent[0].second.data_type(), "page");
            EXPECT_EQ(sent[0].second.type(), "home.json");
        }
    }
}

// The count is the number of direct children of the first `rvl/container` met, parents before
// children and siblings in order. With a container of 2 followed by one of 5 the answer is 2, not
// 5 or 7. The three children of a plain `rvl/layout` count for nothing, so that page reports 0.
TEST_F(PageHostTest, ThePageViewCountsTheChildrenOfTheFirstContainerInPreOrder) {
    // Writes a container node with `children` equal leaves; the comma goes before all but the
    // first, so 0 would still give valid JSON.
    const auto container = [](int children) {
        std::string list;
        for (int i = 0; i < children; ++i)
            list += std::string(i ? "," : "") + R"({"definition": "test/a", "regions": {}})";
        return R"({"definition": "rvl/container", "regions": {"components": {"components": [)" + list + "]}}}";
    };
    struct Case {
        const char* name;
        std::string root;
        std::uint32_t items;
    } cases[] = {
        {"the root node is the container", container(3), 3},
        {"text, container of 2, container of 5",
         R"({"definition": "rvl/layout", "regions": {"components": {"components": [{"definition": "test/a",
             "regions": {}},)" +
             container(2) + "," + container(5) + "]}}}",
         2},
        {"a container inside a layout inside a layout",
         R"({"definition": "rvl/layout", "regions": {"components": {"components": [{"definition": "rvl/layout",
             "regions": {"components": {"components": [)" +
             container(4) + "]}}}]}}}",
         4},
        {"no container", kThreeLabels, 0},
        {"a container without a component list", R"({"definition": "rvl/container", "regions": {}})", 0},
    };
    auto& driver = showPage();
    int transaction = 0;
    for (const auto& c : cases) {
        // The same page is reused, so each case needs a fresh transaction to be reported. The
        // number doubles as the expected total: after the third case there are three events and
        // the last belongs to `transaction-3`.
        complete(c.root, "transaction-" + std::to_string(++transaction));
        driver.settle();
        const auto sent = reports();
        ASSERT_EQ(sent.size(), static_cast<std::size_t>(transaction)) << c.name;
        EXPECT_EQ(sent.back().first, "transaction-" + std::to_string(transaction)) << c.name;
        EXPECT_EQ(sent.back().second.number_of_items(), c.items) << c.name;
    }
}

// The report uses up the transaction id, and that is what keeps later builds silent: the three
// further rounds find no id, so the total stays 1 until the owner supplies a new one.
TEST_F(PageHostTest, ThePageViewIsReportedOncePerTransactionHoweverOftenThePageIsBuilt) {
    auto& driver = showPage();
    complete(kThreeLabels);
    driver.settle();
    for (int rebuild = 0; rebuild < 3; ++rebuild) {
        viewModel->loadingState = LoadingState::complete;
        driver.settle();
    }
    EXPECT_EQ(reports().size(), 1u);
    EXPECT_FALSE(viewModel->transactionId);

    // A new id is enough for a second report, even though the document is the same as before.
    complete(kThreeLabels, "transaction-2");
    driver.settle();
    const auto sent = reports();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].first, "transaction-2");
}

// Without an app id the transaction is dropped instead of kept, so it cannot be reported by a
// later build.
TEST_F(PageHostTest, NothingIsReportedWithoutAnAppIdOrATransactionAndTheIdIsClearedAllTheSame) {
    showPage(std::nullopt);
    complete(kThreeLabels);
    driver->settle();
    EXPECT_TRUE(reports().empty());
    EXPECT_FALSE(viewModel->transactionId);

    complete(kThreeLabels, std::nullopt);
    driver->settle();
    EXPECT_TRUE(reports().empty());
    // Checks the recorder's other list too, so the dropped transaction was not stopped without an
    // event either.
    EXPECT_TRUE(platform->instrumentation->stopped().empty());
}

TEST_F(PageHostTest, TheCachePolicyAndForcedRefreshFollowTheLoadingContext) {
    struct Case {
        LoadingContext context;
        const char* cachePolicy;
        bool forced;
    } cases[] = {
        {LoadingContext::initialLoad, "ReturnCacheAndRefresh", false},
        {LoadingContext::pullToRefresh, "NetworkFallbackToCache", true},
    };
    auto& driver = showPage();
    for (const auto& c : cases) {
        // Set before `complete`, so that the build which reports already sees the new context.
        viewModel->loadingContext = c.context;
        // Both cases use the default `transaction-1`; that works because the id is cleared by the
        // first report and set anew here.
        complete(kThreeLabels);
        driver.settle();
        // Copied out, as `reports()` returns a temporary vector.
        const auto last = reports().back().second;
        EXPECT_EQ(last.cache_policy(), c.cachePolicy);
        EXPECT_EQ(last.is_forced_refresh(), c.forced);
        EXPECT_FALSE(last.is_from_cache());
    }
}

// The property is matched by type as well as value: the string `"false"` and the number 0 leave
// the gesture on, as does leaving the property out.
TEST_F(PageHostTest, PullToRefreshIsOffOnlyForTheBooleanFalseAndCallsRefreshOnTheMainQueue) {
    struct Case {
        const char* properties;
        bool refreshable;
    } cases[] = {
        {R"({"pullToRefresh": false})", false},
        {R"({"pullToRefresh": "false"})", true},
        {R"({"pullToRefresh": 0})", true},
        {R"({"pullToRefresh": true})", true},
        {R"({})", true},
    };
    auto& driver = showPage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.properties);
        // The page and its counter are shared by the cases, so the count starts again for each.
        refreshes = 0;
        complete(std::string(R"({"definition": "rvl/layout", "properties": )") + c.properties +
                 R"(, "regions": {"components": {"components": [{"definition": "test/a", "regions": {}}]}}})");
        driver.settle();
        if (!c.refreshable) {
            // The driver throws when the element offers no refresh, and that is how the test sees
            // that the gesture is off.
            EXPECT_THROW(driver.pullToRefresh(driver.root()), std::logic_error);
            continue;
        }
        driver.pullToRefresh(driver.root());
        // The gesture merely queues the call, so the count is still 0 here; settling runs the
        // queue and makes it 1.
        EXPECT_EQ(refreshes, 0) << "the refresh waits for the main queue";
        driver.settle();
        EXPECT_EQ(refreshes, 1);
    }
}

TEST_F(PageHostTest, RetryCallsTheOwnersRefreshAndIsHarmlessWithoutOne) {
    viewModel->loadingState = LoadingState::error;
    auto& driver = showPage();
    driver.tap(driver.findText(tryAgainText()));
    // Checked without settling, so the button must call the refresh directly, unlike the pull
    // gesture.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(viewModel->loadingState.get(), LoadingState::error) << "the host never changes the loading state";

    // The view model is still in the error state, so the button is drawn again, this time over an
    // empty function. Calling that would throw `std::bad_function_call`, so the view has to check
    // it first; the count stays at 1.
    auto& withoutRefresh = showPage("home.json", false);
    withoutRefresh.tap(withoutRefresh.findText(tryAgainText()));
    EXPECT_EQ(refreshes, 1);
}

TEST_F(PageHostTest, TheSkeletonPulsesWhileShownAndKeepsItsPulseAcrossRebuilds) {
    // No loading state is set first, so this also shows that a new view model starts with the
    // skeleton.
    auto& driver = showPage();
    // Finds the stencil anew on each call, so a reading after a rebuild comes from the current
    // element and not from a stale one.
    const auto opacity = [&] { return driver.find("CardStencil").element().modifier<d::Opacity>()->value; };
    EXPECT_DOUBLE_EQ(opacity(), StencilUtilities::END_ANIMATION_VALUE);
    const auto* animation = driver.find("CardStencil").element().modifier<d::Animation>();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->spec, StencilUtilities::ANIMATION());
    // Equality with `ANIMATION()` alone would still hold if that constant lost its repeat, so the
    // two flags that make it pulse are checked by themselves.
    EXPECT_TRUE(animation->spec.repeatForever && animation->spec.autoreverses);

    viewModel->loadingState = LoadingState::loading;  // a rebuild while loading keeps the faded end
    driver.settle();
    EXPECT_DOUBLE_EQ(opacity(), StencilUtilities::END_ANIMATION_VALUE);
}

// The page context: the page's data provider, platform API, loading context and transaction; nothing else.
TEST_F(PageHostTest, ChildrenGetThePageContext) {
    // The test and the registry share the probe, which lets the test read the contexts after the
    // page has been built.
    auto probe = std::make_shared<ContextProbe>();
    platform->views->registerProvider(probe);
    viewModel->loadingContext = LoadingContext::pullToRefresh;
    // Completed before the page is shown, so the first build already draws the probe and no
    // settling is needed.
    complete(R"({"definition": "rvl/layout", "regions": {"components": {"components": [
                  {"definition": "test/probe", "regions": {}}]}}})");
    showPage();
    // Stops the test here if the probe was never built, since `back()` on an empty vector is
    // undefined.
    ASSERT_FALSE(probe->contexts->empty());
    const auto& context = probe->contexts->back();
    EXPECT_EQ(context.platformAPI, platform->api);
    EXPECT_EQ(context.dataProvider, nullptr);
    // The children's context still gives the id, although the view model drops its own once the
    // page view has been reported.
    EXPECT_EQ(context.transactionId(), "transaction-1");
    EXPECT_EQ(context.loadingContext, LoadingContext::pullToRefresh);
    EXPECT_FALSE(context.bundleId);
    EXPECT_FALSE(context.record);
    EXPECT_EQ(context.properties, kestrimo::FreeJSONObject{});
}

using NodeRenderingTest = testing::RenderFixture;

// The list b, a, b differs from the provider's order and repeats a type, so sorting or removing
// duplicates would show in the text.
TEST_F(NodeRenderingTest, AMapperDrawsTheChildrenInOrderAndNothingWithoutAComponentList) {
    HostPlatform platform;
    platform.views->registerProvider(
        std::make_shared<LabelProvider>("n", std::vector<std::string>{"test/a", "test/b"}));
    const ComponentContext context({}, nullptr, platform.api);
    auto& driver = show(d::component<UVMMapper>(
        node(R"({"definition": "x", "regions": {"components": {"components": [{"definition": "test/b", "regions": {}},
               {"definition": "test/a", "regions": {}}, {"definition": "test/b", "regions": {}}]}}})"),
        context));
    EXPECT_EQ(driver.text(driver.root()), "n: test/b n: test/a n: test/b");

    auto& bare = show(d::component<UVMMapper>(node(R"({"definition": "x"})"), context));
    EXPECT_EQ(bare.findAll(d::ElementKind::text).size(), 0u);
    // A node without regions is an accepted input: it draws no text and leaves no log line.
    EXPECT_TRUE(platform.logger->lines().empty());
}

// The lookup can break off at four points: no API, no registry, no service under the identifier,
// or a service of the wrong class. All draw nothing, and the last three log one error; without an
// API there is no logger to write to.
TEST_F(NodeRenderingTest, ANodeWithoutRegistryDrawsNothingAndIsLoggedOnlyWithAPlatformAPI) {
    struct OtherService : tessaline::Service {
        void configure(std::shared_ptr<tessaline::PlatformAPI>) override {}
    };
    const auto probe = node(R"({"definition": "rvl/container", "regions": {"components": {"components": []}}})");
    struct Case {
        const char* name;
        bool withAPI, withRegistry, otherClass;
        std::size_t logged;
    } cases[] = {
        {"no platform API", false, false, false, 0},
        {"no service provider", true, false, false, 1},
        {"no view-provider service", true, true, false, 1},
        {"a service of another class", true, true, true, 1},
    };
    for (const auto& c : cases) {
        auto logger = std::make_shared<testsupport::RecordingLogger>();
        auto registry = std::make_shared<testsupport::ServiceRegistry>();
        // Registered under the view-provider service's own identifier, so the lookup finds an
        // object and it is the class that has to be checked.
        if (c.otherClass) registry->add(ViewProviderService::serviceIdentifier(), std::make_shared<OtherService>());
        auto api = c.withAPI ? std::make_shared<tessaline::PlatformAPI>(testing::testUser(), nullptr, nullptr, nullptr,
                                                                        nullptr, nullptr, logger,
                                                                        c.withRegistry ? registry : nullptr)
                             : nullptr;
        auto& driver = show(d::component<UVMMap>(probe, ComponentContext({}, nullptr, api)));
        EXPECT_FALSE(driver.findIfAny("UVMContainer")) << c.name;
        EXPECT_EQ(logger->count("No view available ", tessaline::LogLevel::error), c.logged) << c.name;
        // The total matches the count of the expected error, so no further line of another level
        // or wording was logged.
        EXPECT_EQ(logger->lines().size(), c.logged) << c.name;
    }
}

using ErrorViewTest = testing::RenderFixture;

// A missing description falls back to the bundle's error text, while a given one is drawn as it
// is.
TEST_F(ErrorViewTest, TextsAndImageComeFromTheFrameworkBundle) {
    int taps = 0;
    auto& driver = show(d::component<RVLErrorView>(ErrorViewStyle::card, true, "Title", std::nullopt, [&] { ++taps; }));
    EXPECT_EQ(driver.text(driver.root()), std::string("Title ") + errorText() + " " + tryAgainText());
    const auto images = driver.findAll(d::ElementKind::image);
    ASSERT_EQ(images.size(), 1u);
    const auto& picture = images[0].element().spec<d::ImageSpec>().image;
    EXPECT_EQ(picture.name(), "loadingErrorImage");
    // An image can carry its name without usable data, so the pixels are checked apart from the
    // name.
    EXPECT_NE(picture.pixels(), nullptr) << "the PNG decodes";
    driver.tap(driver.findText(tryAgainText()));
    EXPECT_EQ(taps, 1);

    auto& plain = show(d::component<RVLErrorView>(ErrorViewStyle::page, false, std::nullopt, "Given text", [] {}));
    EXPECT_EQ(plain.text(plain.root()), "Given text");
    // An action is passed here too, yet no button may appear.
    EXPECT_TRUE(plain.findAll(d::ElementKind::button).empty());
}

// Keys used by the framework are listed by hand, so a new fixed text needs its key added here to
// be covered.
TEST(ShippedBundleTest, EveryFixedTextOfTheFrameworkHasAnEntryAndTheImageDecodes) {
    const platform::foundation::Bundle shipped(testing::shippedBundlePath());
    for (const auto* key :
         {"rvl_uem_error_text", "rvl_uem_error_try_again", "rvl_my_offline_records", "rvl_view_more", "rvl_no_data",
          "rvl_no_results_for", "rvl_recent_search_results", "rvl_search_no_recently_searched_records",
          "rvl_search_no_recently_searched_records_message", "rvl_call_action_name", "rvl_email_action_name",
          "rvl_map_action_name", "rvl_vwcActions_action_name", "rvl_call_action_dialog_title",
          "rvl_email_action_dialog_title", "rvl_map_action_dialog_title", "rvl_vwcActions_action_dialog_title"}) {
        const auto text = shipped.localizedString(key);
        // Ends the test on a missing key, as the next check dereferences the text.
        ASSERT_TRUE(text) << key;
        // An entry that is empty or begins with `$` counts as untranslated, so having the key is
        // not enough.
        EXPECT_FALSE(text->empty() || text->starts_with("$")) << key;
    }
    auto shippedBundle = std::make_shared<const platform::foundation::Bundle>(testing::shippedBundlePath());
    const auto picture = platform::ui::Image::named("loadingErrorImage", shippedBundle);
    ASSERT_TRUE(picture);
    // A width above 0 shows that the image was really read and not just found by name.
    EXPECT_GT(picture->size().width, 0);
}

}  // namespace
}  // namespace ravensel
