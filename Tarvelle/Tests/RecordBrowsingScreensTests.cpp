/*
 * Drives a plugin and three linked list screens (object types, recent records of a type, quick
 * actions of a record) through a test host, with scripted REST answers, a temporary store file and
 * a recording navigation in place of real services. Early tests build the plugin, its view
 * provider, the rows and the search filter directly. The later ones use a fixture whose set-up
 * registers the view service before creating the plugin; a test then scripts its answers, calls
 * `show()`, and acts through the driver. Most expectations compare the rendered text or tree dump,
 * so a change in layout or wording shows up here.
 */
#include "Kestrimo/UVM/UVMComponents.h"
#include "Kestrimo/UVM/UVMRegions.h"
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Dump.h"
#include "Platform/Declarative/Host.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Ravensel/Mapper/ComponentContext.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Ravensel/Utilities/QuorvaneListStencil.h"
#include "Tarvelle/Sources/DebugPlugin/Views/PageRefsPlaygroundView.h"
#include "Tarvelle/Sources/KObjectsPlugin/KObjectsPlugin.h"
#include "Tarvelle/Sources/KObjectsPlugin/KObjectsViewProvider.h"
#include "Tarvelle/Sources/KObjectsPlugin/Views/KObjectsListView.h"
#include "Tarvelle/Sources/KObjectsPlugin/Views/MRUListView.h"
#include "Tarvelle/Sources/KObjectsPlugin/Views/QuickActionListView.h"
#include "Tarvelle/Sources/KObjectsPlugin/Views/RVLRowView.h"
#include "Tarvelle/Sources/KObjectsPlugin/Views/RecordView.h"
#include "Tarvelle/Tests/RecordBrowsingFixtures.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/ScriptedNetwork.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/Navigation/RecordingNavigation.h"
#include "Tessaline/PlatformAPI.h"

#include <gtest/gtest.h>

#include <thread>

namespace tarvelle {
namespace {

namespace d = platform::declarative;
namespace ui = platform::ui;
using platform::foundation::JSON;
using testing::StoreFile;
using testing::TableRestProvider;

// ---- The plugin and its view provider ----

struct Capabilities {
    // Flags default to true, so `{}` asks for the full set and a designated initializer such as
    // `{.cache = false}` switches off one service while leaving the others on.
    bool navigation = true, network = true, cache = true, registry = true;
};

// Builds a platform API whose switched-off services are null pointers. The flag wins over the
// argument: a registry or navigation passed in is still dropped when its flag is false.
std::shared_ptr<tessaline::PlatformAPI> platformAPIWith(const Capabilities& with,
                                                        std::shared_ptr<tessaline::ServiceProvider> registry,
                                                        std::shared_ptr<tessaline::Navigation> navigation = nullptr) {
    // A caller that doesn't look at navigation gets a recorder of its own. The fixture passes one
    // in instead, because it reads the visits back from that same object.
    if (!navigation) navigation = std::make_shared<testsupport::RecordingNavigation>();
    return std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", {}), "u", "U", {}, {}), with.navigation ? navigation : nullptr,
        with.network ? std::make_shared<testsupport::ScriptedNetwork>() : nullptr,
        with.cache ? std::make_shared<testsupport::InMemoryCache>() : nullptr, nullptr, nullptr, nullptr,
        with.registry ? std::move(registry) : nullptr);
}

// Pairs a set of services with whether construction should succeed. Navigation, network and cache
// are required one by one, while a missing registry is tolerated and merely leaves the provider
// unregistered.
TEST(KObjectsPluginTest, NeedsNavigationNetworkAndCacheAndRegistersItsProviderOnce) {
    const std::pair<Capabilities, bool> cases[] = {
        {{}, true},
        {{.navigation = false}, false},
        {{.network = false}, false},
        {{.cache = false}, false},
        {{.registry = false}, true},
    };
    // The registry and view service are made anew for each case, so the provider count checked
    // below can't include a registration from an earlier case.
    for (const auto& [with, created] : cases) {
        auto registry = std::make_shared<testsupport::ServiceRegistry>();
        auto views = std::make_shared<ravensel::ViewProviderService>();
        registry->add(ravensel::ViewProviderService::serviceIdentifier(), views);
        const auto api = platformAPIWith(with, registry);
        if (!created) {
            // The variable needs its name: `KObjectsPlugin(api);` as a statement would declare a
            // new variable called `api` rather than construct a plugin from the existing one.
            EXPECT_THROW(KObjectsPlugin plugin(api), KObjectsPlugin::Errors);
            // A refused construction must leave no provider behind, which means the required
            // services are checked before anything stays registered.
            EXPECT_TRUE(views->providers().empty());
            continue;
        }
        KObjectsPlugin plugin(api);
        // The plugin exposes neither a navigation nor a router of its own, even though the API it
        // was given carries a navigation.
        EXPECT_EQ(plugin.navigation(), nullptr);
        EXPECT_EQ(plugin.router(), nullptr);
        // With a registry the constructor adds one provider to the view service. Without one it
        // has no way to reach `views`, so the count stays 0.
        EXPECT_EQ(views->providers().size(), with.registry ? 1u : 0u);
        registry->removeAll();
    }
}

// Differs from the missing-registry case above: here the registry exists but the lookup of the
// view service finds nothing, and that must not count as a missing required API.
TEST(KObjectsPluginTest, ARegistryWithoutTheViewServiceStillCreatesThePlugin) {
    auto registry = std::make_shared<testsupport::ServiceRegistry>();
    EXPECT_NO_THROW(KObjectsPlugin plugin(platformAPIWith({}, registry)));
    EXPECT_EQ(KObjectsPlugin::Errors().description(), "Missing required API");
}

// Matching is exact and case-sensitive. The near misses cover a trailing blank, upper case, a bare
// prefix and a different prefix with the same ending.
TEST(KObjectsViewProviderTest, HandlesExactlyItsTwoDefinitions) {
    const std::pair<const char*, bool> cases[] = {{"kobjects/list", true},   {"kobjects/kobject", true},
                                                  {"kobjects/list ", false}, {"KOBJECTS/LIST", false},
                                                  {"kobjects", false},       {"rvl/list", false}};
    KObjectsViewProvider provider;
    for (const auto& [definition, handled] : cases) EXPECT_EQ(provider.canHandle(definition), handled) << definition;
}

TEST(KObjectsViewProviderTest, AContextWithoutPlatformAPIGivesNothingAndOneErrorLine) {
    // The logger is reached through a static accessor, so it is emptied first; the whole list of
    // messages is compared below, and a line left by an earlier test would break it.
    AppLogger::logger()->clear();
    KObjectsViewProvider provider;
    const kestrimo::UVMView list("kobjects/list", std::nullopt, {}, kestrimo::UVMRegions(std::nullopt));
    // The definition is one the provider does handle, so the empty result comes from the context
    // lacking a platform API and not from an unknown name.
    EXPECT_TRUE(provider.getView(list, ravensel::ComponentContext()).isEmpty());
    EXPECT_EQ(testing::loggedMessages(KObjectsViewProvider::kLogType),
              (std::vector<std::string>{"Could not obtain platformAPI."}));
}

// ---- Row views ----

TEST(RecordRowTest, TheMainLineFallsBackToTheIdAndAnEmptySubLineIsLeftOut) {
    // Renders a single row in a host of its own and returns its dump without modifiers, so the
    // checks below can look for quoted text.
    const auto rowText = [](d::Element row) {
        d::Host host(std::move(row));
        host.render();
        return d::dump(host, {.modifiers = false});
    };
    // The record has a "Name" field but no mapping that points to it. The row must then show the
    // id and not pick up "Acme" by guessing at the field name.
    const auto withoutMap = rowText(d::component<RVLRowView>(ravensel::RecordRepresentation(
        "001X", "Account", std::nullopt, std::nullopt, {}, {{"Name", "Acme"}}, std::nullopt)));
    EXPECT_NE(withoutMap.find("\"001X\""), std::string::npos) << withoutMap;
    EXPECT_EQ(withoutMap.find("Acme"), std::string::npos) << withoutMap;
    const auto emptySub = rowText(d::component<RecordView>("001Y", "Headline", std::string(), "acc"));
    EXPECT_NE(emptySub.find("\"Headline\""), std::string::npos) << emptySub;
    // The closing quote in the needle matters: dumps print identifiers unquoted, as in
    // `[row_001Y]`, so a plain "001Y" could match there. With the quote it finds the id only at
    // the end of a displayed text.
    EXPECT_EQ(emptySub.find("001Y\""), std::string::npos) << emptySub;
}

// ---- The three lists, driven as a user ----

kestrimo::UVMView listNode(bool withRowTemplate = true) {
    // Builds the list definition the screens are configured with. The single child is the template
    // used to draw a row; passing false leaves the children empty, and the object list then keeps
    // showing its skeleton.
    std::vector<kestrimo::UVMView> children;
    if (withRowTemplate) {
        children.emplace_back("kobjects/kobject", std::nullopt, kestrimo::FreeJSONObject{},
                              kestrimo::UVMRegions(std::nullopt));
    }
    // The colour is an unlikely one on purpose for matching: it turns up as `bg #112233` in the
    // dumps of the record and quick action screens, showing that the definition is handed on from
    // screen to screen.
    return kestrimo::UVMView("kobjects/list", std::nullopt, {{"backgroundColor", "#112233"}},
                             kestrimo::UVMRegions(kestrimo::UVMComponents(std::nullopt, std::move(children))));
}

// Holds one complete set of services per test. Scripted answers must be in place before the screen
// that asks for them loads, so tests call the `answer...` helpers ahead of `show()` or of the tap
// that triggers the load.
class RecordBrowsingScreensTest : public ::testing::Test {
protected:
    // The view service has to be in the registry before the plugin is constructed, since the
    // constructor is what registers the row provider there. In the other order the plugin would
    // still be created, but without its provider.
    void SetUp() override {
        AppLogger::logger()->clear();
        registry->add(ravensel::ViewProviderService::serviceIdentifier(), views);
        plugin = std::make_unique<KObjectsPlugin>(api);
    }
    void TearDown() override { registry->removeAll(); }

    // Returns a new bundle on each call, but always around the same `rest` and `storeFile`, so a
    // test can inspect requests and stored rows after handing the bundle to a screen.
    RecordBrowsingProviders providers() { return RecordBrowsingProviders{rest, storeFile.immediateProvider()}; }
    // Renders the screen and settles it, so the first load has run by the time this returns. The
    // driver is built on `*host`, hence the host is created first. A second call in the same test
    // replaces both.
    void show(d::Element screen, d::Environment environment = {}) {
        host = std::make_unique<d::Host>(std::move(screen), std::move(environment));
        driver = std::make_unique<d::Driver>(*host, scope.clock());
        host->render();
        driver->settle();
    }
    std::string text() const { return driver->text(driver->root()); }
    // Settles the screen until `done()` holds: work off the main queue (store reads, parses) may take a moment.
    void settleUntil(const std::function<bool()>& done) {
        // Ten seconds is an upper bound, not a wait: the loop settles, tests the condition, and
        // sleeps one millisecond between tries. The condition is tested before the deadline, and
        // running out of time throws so that a stuck screen fails instead of hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (driver->settle(); !done(); driver->settle()) {
            if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the screen did not settle");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::string shortDump() const { return driver->dump({.modifiers = false}); }

    void answerKObjects() {
        // The types are deliberately usable as a sort and filter check: they arrive out of order,
        // and "ListView" is not layoutable, so three of the four should reach the screen and the
        // store.
        rest->answer("v58.0/kobjects", R"({"kobjects":[
            {"name":"Opportunity","label":"Opportunity","labelPlural":"Opportunities","layoutable":true,"mruEnabled":true},
            {"name":"Account","label":"Account","labelPlural":"Accounts","layoutable":true,"mruEnabled":true},
            {"name":"Gadget__c","label":"Gadget","labelPlural":"Gadgets","layoutable":true,"mruEnabled":true},
            {"name":"ListView","label":"List View","labelPlural":"List Views","layoutable":false,"mruEnabled":true}]})");
    }
    void answerRecords() {
        // The first name carries an HTML entity and must appear as "Edge & Sons"; the second
        // contains "%zz", which is not a valid percent escape because z is no hex digit.
        rest->answer("v58.0/ui-api/mru-list-records/Account", R"({"records":[
            {"apiName":"Account","fields":{"Id":{"value":"001002003004005006"},"Name":{"displayValue":"Edge &amp; Sons"}}},
            {"apiName":"Account","fields":{"Id":{"value":"001002003004005007"},"Name":{"displayValue":"Bad %zz"}}}]})");
    }
    void answerActions() {
        // Two actions of different types for one object. The Visualforce one is there to be left
        // out: the list is expected to show "Say Hello" alone.
        rest->answer("v58.0/kobjects/Account/quickActions", R"([
            {"type":"VelmoraWebComponent","actionEnumOrId":"Hello","label":"Say Hello","name":"Account.Hello",
             "urls":{"describe":"/services/data/v58.0/kobjects/Account/quickActions/Account.Hello/describe"}},
            {"type":"Visualforce","actionEnumOrId":"Old","label":"Old","name":"Account.Old",
             "urls":{"describe":"/services/data/v58.0/kobjects/Account/quickActions/Account.Old/describe"}}])");
    }

    // Declaration order matters. `api` is initialised from `registry` and `navigation`, so it must
    // follow them. Destruction runs in reverse, so the driver goes before the host it was built
    // on, and `scope`, whose clock the driver uses, goes last.
    ui::testing::ApplicationScope scope;
    std::shared_ptr<TableRestProvider> rest = std::make_shared<TableRestProvider>();
    StoreFile storeFile;
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<ravensel::ViewProviderService> views = std::make_shared<ravensel::ViewProviderService>();
    std::shared_ptr<testsupport::RecordingNavigation> navigation = std::make_shared<testsupport::RecordingNavigation>();
    std::shared_ptr<tessaline::PlatformAPI> api = platformAPIWith({}, registry, navigation);
    std::unique_ptr<KObjectsPlugin> plugin;
    std::unique_ptr<d::Host> host;
    std::unique_ptr<d::Driver> driver;
};

// Checks the first screen as a whole: order, filtering, row template and separators. Account,
// Gadget__c and Opportunity come out in the same order whether compared by name, label or plural,
// so the dump doesn't tell which of them is the sort key.
TEST_F(RecordBrowsingScreensTest, ObjectTypesListTheServersTypesSortedWithTheirRowTemplate) {
    answerKObjects();
    show(d::component<KObjectsListView>(listNode(), api, providers()));
    EXPECT_EQ(shortDump(), R"(KObjectsListView > NavigationStack
  VStack [listview_kobjects] bg #FFFFFF title "tab-name-kobjects" inline
    ScrollView
      LazyVStack(leading, 0)
        LazyVStack(leading, 0)
          Link "Accounts"
            UVMMap > RVLRowView > HStack(top)
              VStack(leading, 0) [row_Account] 14
                Text "Accounts" 14 semibold #181818
                Spacer
              Spacer
          Rectangle
        LazyVStack(leading, 0)
          Link "Gadgets Gadget__c"
            UVMMap > RVLRowView > HStack(top)
              VStack(leading, 0) [row_Gadget__c] 14
                Text "Gadgets" 14 semibold #181818
                Spacer
                Text "Gadget__c" #747474
              Spacer
          Rectangle
        LazyVStack(leading, 0)
          Link "Opportunities"
            UVMMap > RVLRowView > HStack(top)
              VStack(leading, 0) [row_Opportunity] 14
                Text "Opportunities" 14 semibold #181818
                Spacer
              Spacer
)");
    EXPECT_EQ(driver->navigationTitle(), "tab-name-kobjects");
    // Stored for the next visit.
    EXPECT_EQ(storeFile.rows("select count(*) from {KObjects}"), (outside::quorvanesdk::QVVaultlyn::Rows{{3}}));
}

// On a phone's screen a long list builds the rows its window shows; a type far down is reached by scrolling,
// and its row leads to that type.
TEST_F(RecordBrowsingScreensTest, ManyTypesBuildTheRowsOnScreenAndAFarOneIsReachedByScrolling) {
    std::string kobjects;
    for (int index = 0; index < 200; ++index) {
        // Starting at 1000 keeps the names equally long, T1000 to T1199, so sorting them as text
        // gives the same order as sorting them by number.
        const auto name = "T" + std::to_string(1000 + index);
        // The comma goes in front of each entry but the first, which keeps the array valid JSON.
        // Index 0 yields a type named "T1000" with the plural "Ts T1000".
        kobjects += (kobjects.empty() ? R"({"name":")" : R"(,{"name":")") + name + R"(","label":")" + name +
                    R"(","labelPlural":"Ts )" + name + R"(","layoutable":true,"mruEnabled":true})";
    }
    rest->answer("v58.0/kobjects", R"({"kobjects":[)" + kobjects + "]}");
    d::Environment phone;
    phone.viewport = ui::Size{390, 844};
    show(d::component<KObjectsListView>(listNode(), api, providers()), phone);
    // Counts the links built before any scrolling. The bounds leave room for changes in row height
    // and overscan, yet 50 is far enough below 200 to fail if the list were built in full.
    const auto built = driver->findAll(d::ElementKind::navigationLink).size();
    EXPECT_GE(built, 15u) << "the screen's rows";
    EXPECT_LT(built, 50u) << "more than the screen and its overscan";
    // T1150 is row 151 in sorted order, outside the fewer than 50 rows built so far, so it has to
    // come into being through scrolling before it can be tapped.
    driver->tap(driver->find("row_T1150"));
    driver->settle();
    EXPECT_EQ(driver->navigationTitle(), "Ts T1150");
}

// Calls the filter directly. Blanks are removed from the search text for the name but kept for the
// label: "account contact" finds AccountContactRole by name as "accountcontact" and Memo__c by its
// label, whereas "ACCOUNTCONTACT" misses that label because the label has a blank. An empty search
// keeps the full list in its order.
TEST(KObjectsSearchTest, NamesMatchWithoutBlanksLabelsAsTypedAndCaseNeverCounts) {
    const std::vector<KObject> kobjects{{"AccountContactRole", "Account Contact Role", "Roles", true, true},
                                        {"Memo__c", "account contact", "Memos", true, true},
                                        {"Other", "Other", "Others", true, true}};
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"", {"AccountContactRole", "Memo__c", "Other"}},
        {"account contact", {"AccountContactRole", "Memo__c"}},
        {"ACCOUNTCONTACT", {"AccountContactRole"}},
        {"memo", {"Memo__c"}},
        {"o", {"AccountContactRole", "Memo__c", "Other"}},
        {"zz", {}},
    };
    for (const auto& [search, names] : cases) {
        std::vector<std::string> found;
        for (const auto& kobject : KObjectsListView::filteredKobjects(kobjects, search)) found.push_back(kobject.name);
        EXPECT_EQ(found, names) << search;
    }
}

TEST_F(RecordBrowsingScreensTest, ASearchWithoutMatchShowsItsEmptyStateAndKeepsTheField) {
    answerKObjects();
    show(d::component<KObjectsListView>(listNode(), api, providers()));
    // The search ignores case and matches part of a name, so "gad" leaves just the Gadget__c row.
    driver->search("gad");
    EXPECT_EQ(text(), "Gadgets Gadget__c");
    driver->search("zz");
    // This state has its own body text and offers no retry, unlike the one for a server without
    // usable types: fetching again wouldn't help a search that matches nothing.
    EXPECT_EQ(text(), "empty-kobjects-text-title empty-kobjects-search-text-body");
    // Searching once more proves the field outlives the empty state; if it vanished with the list,
    // a user could not correct the search.
    EXPECT_NO_THROW(driver->search("x"));
}

TEST_F(RecordBrowsingScreensTest, NoUsableTypeShowsTheEmptyStateWhoseRetryFetchesAgain) {
    // The answer isn't empty, but its one type is not layoutable, so the list is empty after
    // filtering and that must count as having no types.
    rest->answer("v58.0/kobjects", R"({"kobjects":[
        {"name":"ListView","label":"List View","labelPlural":"List Views","layoutable":false,"mruEnabled":true}]})");
    show(d::component<KObjectsListView>(listNode(), api, providers()));
    EXPECT_EQ(text(), "empty-kobjects-text-title empty-kobjects-text-body retry-label");
    driver->tap(driver->findText("retry-label"));
    driver->settle();
    // One request from the first load and one from the retry, so the retry really goes back to the
    // server.
    EXPECT_EQ(rest->requests().size(), 2u);
}

TEST_F(RecordBrowsingScreensTest, WithoutRowTemplateOrDataTheSkeletonStays) {
    answerKObjects();
    // The server does answer here; it is the missing row template that holds the skeleton in
    // place, with no text and no empty state.
    show(d::component<KObjectsListView>(listNode(false), api, providers()));
    EXPECT_EQ(text(), "");
    EXPECT_EQ(driver->findComponents<ravensel::QuorvaneListStencil>().size(), 1u);
}

// Walks the three screens in a row and ends at the recorded navigation, so it covers what one
// screen passes to the next: the type's name and plural, then the record's id and decoded name.
TEST_F(RecordBrowsingScreensTest, ATypeLeadsToItsRecordsAndARecordToItsQuickActions) {
    answerKObjects();
    answerRecords();
    answerActions();
    show(d::component<KObjectsListView>(listNode(), api, providers()));
    driver->tap(driver->findText("Accounts"));
    driver->settle();
    EXPECT_EQ(driver->navigationTitle(), "Accounts");
    // A name with a malformed escape is absent: the row shows the id alone. No separator after the last row.
    EXPECT_EQ(shortDump(), R"(KObjectsListView > NavigationStack depth 2
  MRUListView title "Accounts" > ScrollView bg #112233 title "Accounts" inline
    VStack(leading, 0) [listview_records] bg #FFFFFF
      LazyVStack(leading, 0)
        Link "Edge & Sons 001002003004005006"
          RecordView > RVLRowView [row_001002003004005006] > HStack(top)
            VStack(leading, 0) [row_001002003004005006] 14
              Text "Edge & Sons" 14 semibold #181818
              Spacer
              Text "001002003004005006" #747474
            Spacer
        Rectangle
      LazyVStack(leading, 0)
        Link "001002003004005007"
          RecordView > RVLRowView [row_001002003004005007] > HStack(top)
            VStack(leading, 0) [row_001002003004005007] 14
              Text "001002003004005007" 14 semibold #181818
              Spacer
            Spacer
)");
    // The record request is the latest one at this point, because the quick actions aren't loaded
    // until a record is opened. Its parameters are compared whole, so an additional one would fail
    // too.
    EXPECT_EQ(rest->requests().back().queryParams, (std::map<std::string, std::string>{{"pageSize", "50"}}));

    driver->tap(driver->findText("Edge & Sons"));
    driver->settle();
    EXPECT_EQ(shortDump(), R"(KObjectsListView > NavigationStack depth 3
  QuickActionListView title "Edge & Sons" > VStack [listview_quickactions] title "quickaction-navigation-title" inline bg #112233
    QuickActionTitleView > VStack(leading) bg #FFFFFF
      HStack
        Text "Account" subheadline #000000
        Spacer
      Text "Edge & Sons" subheadline #747474
      Text "001002003004005006" subheadline #747474
    List
      Button "Say Hello Account.Hello"
        RecordView > RVLRowView [row_Account.Hello] > HStack(top)
          VStack(leading, 0) [row_Hello] 14
            Text "Say Hello" 14 semibold #181818
            Spacer
            Text "Account.Hello" #747474
          Spacer
)");

    // Tapping an action pushes no further screen here; it is handed to the platform navigation as
    // a page reference.
    driver->tap(driver->findText("Say Hello"));
    const auto visits = navigation->pageReferences();
    // Stops the test if nothing was recorded, since the lines below index the first visit.
    ASSERT_EQ(visits.size(), 1u);
    // Compared as parsed JSON, so key order and spacing don't matter. The action is identified by
    // its full name "Account.Hello", not by "Hello", and the record travels in the state.
    EXPECT_EQ(visits[0], JSON::parse(R"({"type":"standard__quickAction","attributes":{"actionName":"Account.Hello"},
        "state":{"recordId":"001002003004005006","objectApiName":"Account"}})"));
    // The visit must add to the navigation history rather than replace the current entry.
    EXPECT_FALSE(navigation->visits()[0].replace);
}

}  // namespace
}  // namespace tarvelle

namespace tarvelle {
namespace {

// Puts the record screen at the root of its own navigation stack, so a test can reach it without
// loading the object types first and without their requests in the count.
d::Element recordsScreen(const std::shared_ptr<tessaline::PlatformAPI>& api, RecordBrowsingProviders providers) {
    return d::navigationStack(d::component<MRUListView>(listNode(), api, "Account", "Account", "Accounts",
                                                        ui::Color::white(), std::move(providers)));
}

TEST_F(RecordBrowsingScreensTest, AFailedFirstLoadAlertsOverTheSkeletonUntilDismissed) {
    // Makes the first load fail with nothing on screen to fall back on. The alert shows text keys
    // and not the server's "Down", and dismissing it returns to the skeleton rather than to the
    // empty state.
    rest->fail("v58.0/ui-api/mru-list-records/Account", 500, R"([{"message":"Down","errorCode":"E"}])");
    show(recordsScreen(api, providers()));
    ASSERT_EQ(driver->presented().size(), 1u);
    const auto alert = driver->presented()[0];
    EXPECT_EQ(alert.info().kind, d::PresentationInfo::Kind::alert);
    EXPECT_EQ(alert.info().title, "error");
    EXPECT_EQ(alert.info().message, "error_code_message");
    driver->choose(alert, "ok");
    driver->settle();
    EXPECT_TRUE(driver->presented().empty());
    EXPECT_EQ(driver->findComponents<ravensel::QuorvaneListStencil>().size(), 1u);
}

TEST_F(RecordBrowsingScreensTest, AnEmptyAnswerShowsTheEmptyStateWhoseRetryLoadsAgain) {
    rest->answer("v58.0/ui-api/mru-list-records/Account", R"({"records":[]})");
    show(recordsScreen(api, providers()));
    EXPECT_EQ(driver->text(driver->root()), "empty-mru-text-title empty-mru-text-body retry-label");
    // Scripted after the first load, so the same path now gives two records and the retry has
    // something new to show.
    answerRecords();
    driver->tap(driver->findText("retry-label"));
    driver->settle();
    EXPECT_NO_THROW(driver->findText("Edge & Sons"));
}

// Starts directly at the quick actions of a given record, which lets a test choose records the
// list screen doesn't supply, such as one without a name.
d::Element actionsScreen(const std::shared_ptr<tessaline::PlatformAPI>& api, RecordBrowsingProviders providers,
                         MruRecord record) {
    return d::navigationStack(d::component<QuickActionListView>(listNode(), api, std::move(record), "Account",
                                                                "Accounts", "Account", ui::Color::white(),
                                                                std::move(providers)));
}

TEST_F(RecordBrowsingScreensTest, ASwipeOpensThePlaygroundWithTheActionsPageReference) {
    answerActions();
    show(actionsScreen(api, providers(), MruRecord{"001002003004005006", "Account", std::nullopt}));
    // A record without name shows its id alone under the title.
    EXPECT_EQ(driver->text(driver->root()), "Account 001002003004005006 Say Hello Account.Hello");
    const auto buttons = driver->findAll(d::ElementKind::button);
    const auto row = *std::find_if(buttons.begin(), buttons.end(), [&](const d::ElementHandle& button) {
        return driver->text(button) == "Say Hello Account.Hello";
    });
    // Looks up the swipe actions of the "Say Hello" row at its trailing edge; the single one opens
    // the playground, while a tap on the row itself would navigate.
    const auto swipes = driver->swipeActions(row, d::HorizontalEdge::trailing);
    ASSERT_EQ(swipes.size(), 1u);
    EXPECT_EQ(driver->text(swipes[0]), "Page Ref Playground");
    driver->fullSwipe(row, d::HorizontalEdge::trailing);  // full swipe is off
    EXPECT_TRUE(driver->presented().empty());
    driver->tap(swipes[0]);
    driver->settle();
    ASSERT_EQ(driver->presented().size(), 1u);
    EXPECT_EQ(driver->findComponents<PageRefsPlaygroundView>().size(), 1u);
    // The seed is parsed off the main queue; the screen settles once the footer clears.
    settleUntil([&] { return driver->isEnabled(driver->findText("page-ref-action-navigate")); });
    const auto dump = shortDump();
    // The first fragment includes line breaks and indentation, so it also checks that the
    // reference is shown pretty-printed. The others are matched without their surroundings and
    // don't depend on where they stand.
    for (const char* line : {"\n  \"attributes\": {\n    \"actionName\": \"Account.Hello\"\n  },",
                             "\"objectApiName\": \"Account\"", "\"recordId\": \"001002003004005006\"",
                             "\"type\": \"standard__quickAction\""}) {
        EXPECT_NE(dump.find(line), std::string::npos) << line << dump;
    }
    // An empty footer means no message is left from parsing the seeded text.
    EXPECT_NE(dump.find("footer: Text \"\""), std::string::npos) << dump;
    // Opening the playground only prepares the reference; nothing is navigated to until its
    // navigate button is used.
    EXPECT_TRUE(navigation->visits().empty());

    driver->tap(driver->find("close"));
    driver->settle();
    EXPECT_TRUE(driver->presented().empty());
}

TEST_F(RecordBrowsingScreensTest, NoActionShowsTheEmptyStateAndNoStoreKeepsTheSkeleton) {
    rest->answer("v58.0/kobjects/Account/quickActions", "[]");
    show(actionsScreen(api, providers(), MruRecord{"001", "Account", "Acme"}));
    EXPECT_EQ(driver->text(driver->root()),
              "Account Acme 001 empty-quickaction-text-title empty-quickaction-text-body retry-label");
    // An empty action list is a valid answer, so the retry asks the server again and brings the
    // count to two.
    driver->tap(driver->findText("retry-label"));
    driver->settle();
    EXPECT_EQ(rest->requests().size(), 2u);

    // Shows a second screen with the same `rest` but a provider without a store. The request count
    // staying at two shows that the screen doesn't go to the network when it has no store, and so
    // remains on its skeleton.
    show(actionsScreen(api, RecordBrowsingProviders{rest, std::make_shared<VaultlynProvider>(nullptr)},
                       MruRecord{"001", "Account", "Acme"}));
    EXPECT_EQ(driver->findComponents<ravensel::QuorvaneListStencil>().size(), 1u);
    EXPECT_EQ(rest->requests().size(), 2u);
}

}  // namespace
}  // namespace tarvelle
