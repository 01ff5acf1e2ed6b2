/*
 * Checks how offline page references turn into pages: which ones the plugin's navigation claims,
 * which one its router answers, and what the built pages show. A JSON string becomes a
 * destination, the navigation turns it into a destination controller, and the page tests follow
 * that controller down to the page's view model and layout document. Titles are read from the
 * hosting controller, entity types from the document.
 */
#include "Quintarel/Classes/Plugin/QuintarelPluginNavigation.h"
#include "Quintarel/Classes/Plugin/QuintarelPluginRouter.h"

#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/HostingController.h"
#include "Quintarel/Tests/QuintarelTestSupport.h"
#include "Quintarel/Tests/TemporaryBundles.h"
#include "Ravensel/RVLComponents/RVLRootView.h"
#include "Ravensel/RVLComponents/ViewModels/RVLRootVM.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/PageReferenceDestination.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quintarel {
namespace {

using platform::foundation::JSON;
namespace d = platform::declarative;

// Passes no org and no original destination, so the JSON alone decides the result.
tessaline::AnyDestination destinationOf(const std::string& pageReference) {
    return tessaline::DestinationFactory::create(pageReference, std::nullopt, {});
}

// The page state of an offline page: the root of the controller's tree is the page host.
std::shared_ptr<ravensel::RVLRootVM> pageStateOf(d::HostingController& controller) {
    controller.view();
    const auto& spec = controller.host().tree().spec<d::ComponentSpec>();
    // A root component of another type makes the cast null, and the caller's ASSERT_TRUE then
    // reports the case.
    const auto* page = dynamic_cast<const ravensel::RVLRootView*>(spec.component.get());
    return page ? page->viewModel : nullptr;
}

// The entity type written into the page's document, "" when the slot has none; nothing without a layout.
std::optional<std::string> entityTypeOf(const ravensel::RVLRootVM& state) {
    const auto root = state.uvmRoot.get();
    if (!root) return std::nullopt;
    // The slot is the first component inside the first component of the layout. The regions are
    // dereferenced unchecked, so this helper fits documents with that nesting; the home page is
    // recognized by its apiName instead.
    const auto& slot = root->view.regions.components->components.at(0).regions.components->components.at(0);
    const auto entry = slot.properties.find("entityType");
    // A missing property and a value that is not text both give an optional holding "", which is
    // unequal to the nullopt returned without a layout. The cases rely on this: a search for
    // ["Contact"] expects "", native__other expects nothing.
    return entry == slot.properties.end() || !entry->second.stringValue() ? "" : *entry->second.stringValue();
}

class OfflineNavigationTest : public ::testing::Test {
protected:
    std::shared_ptr<tessaline::PlatformAPI> api =
        testing::makePlatformAPI(nullptr, std::make_shared<testsupport::RecordingLogger>());
    QuintarelPluginNavigation navigation{api};
    QuintarelPluginRouter router{api};
};

// Claiming and routing are separate answers: the object home and the search are claimed but not
// routed. Type names match by case, so native__PackletHome is refused, and the native__ prefix is
// not enough, as native__displayToast shows.
TEST_F(OfflineNavigationTest, ClaimsOnlyTheOfflinePageTypesAndRoutesOnlyTheHome) {
    struct Case {
        const char* pageReference;
        bool handled;
        bool routed;
    };
    const std::vector<Case> cases{
        {R"({"type":"native__packletHome","attributes":{}})", true, true},
        {R"({"type":"native__packletObjectHome","attributes":{"objectType":"Account"}})", true, false},
        {R"({"type":"native__packletSearch"})", true, false},
        {R"({"type":"native__PackletHome","attributes":{}})", false, false},
        {R"({"type":"standard__recordPage","attributes":{"recordId":"001"}})", false, false},
        {R"({"type":"standard__objectPage","attributes":{"objectApiName":"Account"}})", false, false},
        {R"({"type":"native__displayToast","attributes":{}})", false, false},
    };
    for (const auto& [pageReference, handled, routed] : cases) {
        const auto destination = destinationOf(pageReference);
        ASSERT_TRUE(destination) << pageReference;
        EXPECT_EQ(navigation.canHandle(*destination), handled) << pageReference;
        EXPECT_EQ(router.canRoute(*destination), routed) << pageReference;
        EXPECT_EQ(router.route(*destination).has_value(), routed) << pageReference;
    }
    // A record is a destination but not a page reference, so it must be refused although its type
    // is Account, and no controller is made for it.
    const tessaline::Record record("001", std::string("Account"), std::nullopt, {});
    EXPECT_FALSE(navigation.canHandle(record));
    EXPECT_FALSE(navigation.destinationController(record));
}

TEST_F(OfflineNavigationTest, TheRouterAnswersAFreshHomeWithoutTheRoutedDestinationsExtras) {
    // Sets every extra that the routed home must drop: an attribute, a state value, an org and an
    // original destination.
    auto routed = tessaline::DestinationFactory::create(
        R"({"type":"native__packletHome","attributes":{"tab":"2"},"state":{"x":"y"}})",
        tessaline::Org("00D", std::nullopt), destinationOf(R"({"type":"native__packletSearch"})"));
    const auto home = router.route(*routed);
    const auto* page = home.as<tessaline::PageReferenceDestination>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->pageReference().type(), "native__packletHome");
    // Attributes and state must be empty objects, not null; the JSON comparison tells the two
    // apart.
    EXPECT_EQ(page->pageReference().attributes(), JSON::object());
    EXPECT_EQ(page->pageReference().state(), JSON::object());
    EXPECT_FALSE(page->org());
    EXPECT_FALSE(page->original());
}

// Pages built from the documents in Quintarel's bundle.
TEST_F(OfflineNavigationTest, PagesTakeTheirDocumentEntityTypeAndTitleFromTextAttributesOnly) {
    struct Case {
        const char* pageReference;
        std::optional<std::string> title;
        std::optional<std::string> entityType;  // nothing: no layout; "home": the home document
    };
    // A labelPlural of 5 gives no title and an array as objectType gives "". The search has no
    // title even when labelPlural is text, while the home's title needs no attribute.
    const std::vector<Case> cases{
        {R"({"type":"native__packletHome"})", "My Offline Records", "home"},
        {R"({"type":"native__packletObjectHome","attributes":{"objectType":"Account","labelPlural":"Accounts"}})",
         "Accounts", "Account"},
        {R"({"type":"native__packletObjectHome","attributes":{"objectType":"Account"}})", std::nullopt, "Account"},
        {R"({"type":"native__packletObjectHome","attributes":{"objectType":"Account","labelPlural":5}})",
         std::nullopt, "Account"},
        {R"({"type":"native__packletObjectHome","attributes":{"labelPlural":"Accounts"}})", "Accounts", ""},
        {R"({"type":"native__packletSearch","attributes":{"objectType":"Contact","labelPlural":"Contacts"}})",
         std::nullopt, "Contact"},
        {R"({"type":"native__packletSearch","attributes":{"objectType":["Contact"]}})", std::nullopt, ""},
        {R"({"type":"native__other"})", std::nullopt, std::nullopt},
    };
    for (const auto& [pageReference, title, entityType] : cases) {
        auto controller = navigation.destinationController(*destinationOf(pageReference));
        ASSERT_TRUE(controller) << pageReference;
        EXPECT_EQ(controller->preferredPresentation(), tessaline::DestinationController::Presentation::push);
        auto hosting = std::dynamic_pointer_cast<d::HostingController>(controller->viewController());
        ASSERT_TRUE(hosting) << pageReference;
        EXPECT_EQ(hosting->title(), title) << pageReference;
        auto state = pageStateOf(*hosting);
        ASSERT_TRUE(state) << pageReference;
        // The state is complete even for native__other, whose page has no layout, so loadingState
        // alone does not show whether a document was found.
        EXPECT_EQ(state->loadingState.get(), ravensel::LoadingState::complete) << pageReference;
        if (entityType == "home") {
            ASSERT_TRUE(state->uvmRoot.get()) << pageReference;
            EXPECT_EQ(state->uvmRoot.get()->apiName, "offline_packlet");
        } else {
            EXPECT_EQ(entityTypeOf(*state), entityType) << pageReference;
        }
    }
}

// In the second case the host's value is the key with a $ in front, which counts as no
// translation, so "Own Offline" is used. With two empty tables the title is the fallback "My
// Offline Records".
TEST_F(OfflineNavigationTest, TheHomeTitleComesFromTheHostThenQuintarelThenTheFallback) {
    struct Case {
        const char* mainTable;
        const char* ownTable;
        const char* title;
    };
    const std::vector<Case> cases{
        {R"({"MY_OFFLINE_RECORDS_TITLE":"Host Offline"})", R"({"MY_OFFLINE_RECORDS_TITLE":"Own Offline"})",
         "Host Offline"},
        {R"({"MY_OFFLINE_RECORDS_TITLE":"$MY_OFFLINE_RECORDS_TITLE"})", R"({"MY_OFFLINE_RECORDS_TITLE":"Own Offline"})",
         "Own Offline"},
        {"{}", "{}", "My Offline Records"},
    };
    for (const auto& [mainTable, ownTable, title] : cases) {
        testing::TemporaryBundles bundles;
        bundles.write(bundles.mainFolder() / "Localizable.strings.json", mainTable);
        bundles.write(bundles.ownFolder() / "Localizable.strings.json", ownTable);
        auto controller = navigation.destinationController(*destinationOf(R"({"type":"native__packletHome"})"));
        ASSERT_TRUE(controller);
        EXPECT_EQ(controller->viewController()->title(), std::optional<std::string>(title)) << mainTable;
    }
}

}  // namespace
}  // namespace quintarel
