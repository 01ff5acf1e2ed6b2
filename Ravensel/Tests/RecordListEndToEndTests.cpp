// A home page with one record list, hosted by the page host in a navigation controller as the app shell
// shows it: records from the record data provider over the fixture worker and an encrypted store, quick
// actions from the quick action service against the local platform server, the built-in view providers.
// A user sees the list, opens a record, calls one, picks a quick action and opens the whole list.
#include "Dastrel/Sources/SqliteStore/SQLiteStore.h"
#include "Gallowin/Domain/Service/DastrelDataProvider.h"
#include "Ravensel/RVLComponents/RVLRootView.h"
#include "Ravensel/RVLComponents/ViewModels/RVLRootVM.h"
#include "Ravensel/Tests/ListTestSupport.h"

#include "Platform/Declarative/HostingController.h"
#include "Platform/Declarative/InputModifiers.h"
#include "Platform/Declarative/ScreenDriver.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Window.h"
#include "Tessaline/PageReferenceDestination.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/Navigation/TestNavigator.h"
#include "TestSupport/Worker/FixtureRecordWorker.h"
#include "TestSupport/WorkerServicesManager.h"

#include <gtest/gtest.h>

namespace ravensel {
namespace {

namespace d = platform::declarative;
namespace ui = platform::ui;
using d::HorizontalEdge;
using platform::foundation::JSON;
using Worker = testsupport::FixtureRecordWorker;

// The list shows 3 rows while the store holds five records, so the footer has something to offer.
// "title" is the heading above the rows, and "label" becomes the navigation title of the
// whole-list page. The row template turns the icon off, which is why the dumps contain no image.
constexpr const char* kHomePage = R"({"id": "0Mh01", "apiName": "Home", "target": "mobile", "view":
    {"definition": "rvl/container", "properties": {"spacing": 12}, "regions": {"components": {"components": [
        {"definition": "rvl/list", "properties": {
            "objectApiName": "Account", "size": 3, "title": "Accounts", "label": "All Accounts",
            "fields": {"Name": "StringValue", "Phone": "PhoneValue"},
            "fieldMap": {"mainField": "Name", "subField1": "Phone"},
            "orderBy": [{"Name": "ASC"}],
            "swipeActions": {"call": [{"value": "Phone", "label": "Office"}], "vwcActions": []}},
         "regions": {"components": {"components": [{"definition": "rvl/recordRow", "properties": {"displayIcon": false}, "regions": {}}]}}}
    ]}}}})";

// Builds a record as the worker stores it. The arguments are pasted in unescaped, so they must not
// contain quotes or backslashes. The phone has a display value equal to its raw value; the name
// has none.
std::string account(const std::string& id, const std::string& name, const std::string& phone) {
    return R"({"id":")" + id + R"(","apiName":"Account","fields":{"Name":{"value":")" + name +
           R"(","displayValue":null},"Phone":{"value":")" + phone + R"(","displayValue":")" + phone + R"("}}})";
}

// Shows the whole-list pages the view-more footer asks for: a page host over the layout in their state.
class ViewMorePages : public tessaline::PluginNavigation {
public:
    ViewMorePages(std::shared_ptr<DataProvider> provider, std::shared_ptr<tessaline::PlatformAPI> api)
        : provider_(std::move(provider)), api_(std::move(api)) {}
    // A destination of another kind makes the pointer cast yield null and is declined, as is a
    // page reference of another type.
    bool canHandle(const tessaline::Destination& destination) override {
        const auto* page = dynamic_cast<const tessaline::PageReferenceDestination*>(&destination);
        return page && page->pageReference().type() == "native__mobileHomeBuilder";
    }
    std::optional<tessaline::DestinationController> destinationController(
        const tessaline::Destination& destination) override {
        // The reference cast throws on any other kind of destination, and the state is read
        // without a check, so this relies on canHandle having accepted the destination and on the
        // footer having filled in the state.
        const auto& reference = dynamic_cast<const tessaline::PageReferenceDestination&>(destination).pageReference();
        auto page = std::make_shared<RVLRootVM>();
        // The layout travels as JSON text inside the page state, under "UEM", and is decoded into
        // a root of its own. The new page therefore shares no view model with the home page.
        page->uvmRoot = kestrimo::UVMRoot::decode(reference.state()->at("UEM").get<std::string>());
        page->loadingState = LoadingState::complete;
        // Provider and API are the ones the home page uses, so the whole list reads the same store
        // and writes its load event to the same instrumentation.
        auto controller = ui::make<d::HostingController>(
            d::component<RVLRootView>(page, provider_, api_, std::string("view_more"), nullptr));
        controller->setTitle(reference.attributes().at("title").get<std::string>());
        return tessaline::DestinationController(controller, tessaline::DestinationController::Presentation::push);
    }

private:
    std::shared_ptr<DataProvider> provider_;
    std::shared_ptr<tessaline::PlatformAPI> api_;
};

class RecordListEndToEndTest : public ::testing::Test {
protected:
    // Builds the data side from the bottom up: server, store, rows, worker, and last the provider
    // that is wired to the worker's data service. The rows are in the store before anything can
    // ask for them.
    RecordListEndToEndTest() {
        server.start();
        // The store asks for its key through a callback, which returns the same 32 bytes on every
        // call.
        store = dastrel::SQLiteStore::open({root.path(), dastrel::SQLiteStore::EncryptionOption::key([](auto) {
                                                return platform::foundation::Data(32, '\x5A');
                                            })});
        std::vector<std::pair<std::string, std::string>> rows = {
            {Worker::objectInfoKey("Account"),
             R"({"apiName":"Account","label":"Account","labelPlural":"Accounts","themeInfo":{"color":"7F8DE1","iconUrl":""}})"}};
        const char* names[] = {"Acme", "Blue Yonder", "Cobalt & Sons", "Dune", "Ember"};
        // Gives ids 001A0 to 001A4 and phones 555 0100 to 555 0104; n = 2 is 001A2, "Cobalt &
        // Sons", 555 0102. The names are already in alphabetical order, so sorting by Name keeps
        // the order of the ids.
        for (int n = 0; n < 5; ++n) {
            const std::string id = "001A" + std::to_string(n);
            rows.emplace_back(Worker::recordKey(id), account(id, names[n], "555 010" + std::to_string(n)));
        }
        Worker::putRows(*store, rows);
        worker = std::make_unique<Worker>(store);
        records->configureWithService(std::make_shared<testsupport::WorkerServicesManager>(worker->dataService()));
    }
    ~RecordListEndToEndTest() override {
        // The platform was given a plain pointer to the server, so it has to go before the server
        // stops. Members would otherwise be destroyed only after this body has run.
        platform.reset();
        server.stop();
    }

    // Declared first and so destroyed last: the directory outlives the store whose files are in
    // it.
    testsupport::TemporaryDataRoot root{"ravensel-list-"};
    testsupport::PlatformServer server;
    std::shared_ptr<dastrel::SQLiteStore> store;
    std::unique_ptr<Worker> worker;
    std::shared_ptr<gallowin::DastrelDataProvider> records = std::make_shared<gallowin::DastrelDataProvider>();
    // Left empty until the test body, because it needs a navigator, which in turn needs the
    // navigation controller on screen.
    std::unique_ptr<testing::ListPlatform> platform;
};

TEST_F(RecordListEndToEndTest, RecordListEndToEndShowsOpensCallsPicksAQuickActionAndOpensTheWholeList) {
    ui::testing::ApplicationScope scope;
    d::ScreenDriver screen(scope);
    auto viewModel = std::make_shared<RVLRootVM>();
    // The host starts with an empty element to break a circle: its real root view needs the
    // platform API, the platform needs the navigator, the navigator needs the navigation
    // controller, and that one needs this host. setRootView closes the circle below.
    auto home = ui::make<d::HostingController>(d::Element());
    auto navigationController = ui::make<ui::NavigationController>(home);
    auto navigator = std::make_shared<testsupport::TestNavigator>(navigationController);
    platform = std::make_unique<testing::ListPlatform>(&server, navigator);
    auto viewMore = std::make_shared<ViewMorePages>(records, platform->api);
    // Has to be registered before the footer is tapped; it is what turns the footer's page
    // reference into a controller.
    navigator->addPluginNavigation(viewMore);
    home->setRootView(d::component<RVLRootView>(viewModel, records, platform->api, std::string("home.json"), nullptr));
    home->setTitle("Home");
    scope.window()->setRootViewController(navigationController);
    // Transaction id and layout are set before the state turns complete, so a page that reacts to
    // the state finds both in place.
    viewModel->transactionId = "transaction-1";
    viewModel->uvmRoot = kestrimo::UVMRoot::decode(std::string(kHomePage));
    viewModel->loadingState = LoadingState::complete;
    // The event tells that the list has loaded; settling afterwards lets the screen take up the
    // published records before it is dumped.
    testing::waitFor([&] { return testing::componentLoads(*platform->instrumentation).size() == 1; }, "the list");
    screen.settle();

    // The dump is compared as a whole, so a change in the nesting of views shows up here as well
    // as a change in text. Modifiers are left out, which is why the swipe actions checked further
    // down do not appear.
    EXPECT_EQ(screen.dump({.modifiers = false}), R"(Window 390x844
  NavigationController > top: HostingController "Home"
    NavigationBar @0,47 390x44
    HostingView > RVLRootView > UVMMapper > Group
      UVMMap > ListNode > RVLList > Group
        QuorvaneList > VStack(leading, 0)
          QuorvaneText > Text "Accounts" 16 #181818
          List [list]
            RVLRecordRow > QuorvaneRecordRow > Button [row] "Acme 555 0100"
              HStack(center, 16) bg #FFFFFF
                VStack(leading, 0) 14
                  Text [record_title] "Acme" #181818 14 semibold
                  Text [record_text] "555 0100" #747474
                Spacer
            RVLRecordRow > QuorvaneRecordRow > Button [row] "Blue Yonder 555 0101"
              HStack(center, 16) bg #FFFFFF
                VStack(leading, 0) 14
                  Text [record_title] "Blue Yonder" #181818 14 semibold
                  Text [record_text] "555 0101" #747474
                Spacer
            RVLRecordRow > QuorvaneRecordRow > Button [row] "Cobalt & Sons 555 0102"
              HStack(center, 16) bg #FFFFFF
                VStack(leading, 0) 14
                  Text [record_title] "Cobalt & Sons" #181818 14 semibold
                  Text [record_text] "555 0102" #747474
                Spacer
        RVLViewMoreButton > VStack(center, 12)
          Divider
          Button [view_more] "View More"
            Text "View More" 16 #0070D2
)");

    auto page = screen.declarative(*home);
    const auto rows = page.findAll("row");
    // Stops the test on a wrong count, since the second and third rows are indexed below.
    ASSERT_EQ(rows.size(), 3u);
    page.tap(rows[1]);
    ASSERT_EQ(navigator->pageReferences().size(), 1u);
    EXPECT_EQ(navigator->pageReferences()[0],
              (JSON{{"type", "standard__recordPage"},
                    {"attributes", {{"recordId", "001A1"}, {"objectApiName", "Account"}, {"actionName", "view"}}}}));

    // The element found is the button, while the swipe actions hang on a view around it. The loop
    // climbs until it meets them and relies on some ancestor having them.
    auto row = rows[2];
    while (row.element().modifiersOf<d::SwipeActions>().empty()) row = row.parent();
    // The trailing edge holds the call action. Its "value" names the field to dial, so the third
    // row's "555 0102" becomes a tel link with the space percent-encoded as %20.
    page.tap(page.swipeActions(row, HorizontalEdge::trailing).at(0));
    ASSERT_EQ(navigator->links().size(), 1u);
    EXPECT_EQ(navigator->links()[0].absoluteString(), "tel:555%200102");

    // The leading edge holds the quick actions, which open in a sheet instead of running at once.
    // The search for items is limited to the sheet's content, and the first one is picked.
    page.tap(page.swipeActions(row, HorizontalEdge::leading).at(0));
    const auto sheet = page.presented().at(0);
    page.tap(page.within(sheet.content(), "action_item").at(0));
    screen.settle();
    // The navigator keeps earlier references, so the record page opened before is still in the
    // list and the quick action is the last entry. Its state names record 001A2, the row that was
    // swiped.
    EXPECT_EQ(navigator->pageReferences().back(),
              (JSON{{"type", "standard__quickAction"},
                    {"attributes", {{"actionName", "Account.LogACall"}}},
                    {"state", {{"recordId", "001A2"}, {"objectApiName", "Account"}}}}));

    // The tap goes through the navigator to ViewMorePages, which decodes the layout from the
    // reference and has the new page pushed.
    page.tap(page.find("view_more"));
    // Waits for 2 because both pages write to one instrumentation and the home page's event is
    // already there.
    testing::waitFor([&] { return testing::componentLoads(*platform->instrumentation).size() == 2; }, "the whole list");
    screen.settle();
    // Two controllers mean that the page was pushed on top of the home page and did not replace
    // it.
    ASSERT_EQ(navigationController->viewControllers().size(), 2u);
    // The same list without its limit: all five records, the identifier "list_viewmore" and no
    // footer. The navigation bar shows "All Accounts" from the label, while the heading above the
    // rows is still "Accounts".
    EXPECT_EQ(screen.dump({.modifiers = false}), R"(Window 390x844
  NavigationController > top: HostingController "All Accounts"
    NavigationBar @0,47 390x44
    HostingView > RVLRootView > UVMMapper > Group
      UVMMap > RVLSingleContainer > UVMMap bg #F3F2F2 > ListNode > RVLList > QuorvaneList > VStack(leading, 0)
        QuorvaneText > Text "Accounts" 16 #181818
        List [list_viewmore]
          RVLRecordRow > QuorvaneRecordRow > Button [row] "Acme 555 0100"
            HStack(center, 16) bg #FFFFFF
              VStack(leading, 0) 14
                Text [record_title] "Acme" #181818 14 semibold
                Text [record_text] "555 0100" #747474
              Spacer
          RVLRecordRow > QuorvaneRecordRow > Button [row] "Blue Yonder 555 0101"
            HStack(center, 16) bg #FFFFFF
              VStack(leading, 0) 14
                Text [record_title] "Blue Yonder" #181818 14 semibold
                Text [record_text] "555 0101" #747474
              Spacer
          RVLRecordRow > QuorvaneRecordRow > Button [row] "Cobalt & Sons 555 0102"
            HStack(center, 16) bg #FFFFFF
              VStack(leading, 0) 14
                Text [record_title] "Cobalt & Sons" #181818 14 semibold
                Text [record_text] "555 0102" #747474
              Spacer
          RVLRecordRow > QuorvaneRecordRow > Button [row] "Dune 555 0103"
            HStack(center, 16) bg #FFFFFF
              VStack(leading, 0) 14
                Text [record_title] "Dune" #181818 14 semibold
                Text [record_text] "555 0103" #747474
              Spacer
          RVLRecordRow > QuorvaneRecordRow > Button [row] "Ember 555 0104"
            HStack(center, 16) bg #FFFFFF
              VStack(leading, 0) 14
                Text [record_title] "Ember" #181818 14 semibold
                Text [record_text] "555 0104" #747474
              Spacer
)");
}

}  // namespace
}  // namespace ravensel
