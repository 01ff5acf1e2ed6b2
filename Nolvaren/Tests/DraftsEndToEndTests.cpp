// The drafts UI end to end, driven as a user: the runtime service manager boots the fixture application
// from the local HTTPS platform server over an encrypted record store; records are edited offline through
// the worker's "updateRecord"; when the network returns the status model starts the queue, one upload
// succeeds and one comes back with an HTML error body; the badge shows the conflict, opens the drafts
// list from its page reference, and Undo removes the failed draft.
#include "Nolvaren/Classes/Presentation/ViewModels/DraftListViewModel.h"
#include "Nolvaren/Classes/Presentation/ViewModels/DraftStatusViewModel.h"
#include "Nolvaren/Classes/Presentation/Views/DraftStatusView.h"
#include "Nolvaren/Classes/Presentation/Views/Lists/RVLPluginDraftList.h"

#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/DraftQueue.h"
#include "Dastrel/Sources/Core/DataServiceProtocol.h"
#include "Dastrel/Sources/Core/DraftManagerProtocol.h"
#include "Dastrel/Sources/SqliteStore/SQLiteStore.h"
#include "Gallowin/Domain/Service/DastrelDataProvider.h"
#include "Kestrimo/UVM/UVMRoot.h"
#include "Nolvaren/Classes/NolvarenLogger.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Net/ManualPathSource.h"
#include "Platform/Net/PathSource.h"
#include "Skelmira/O11yCustomSchemaService.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/MainQueueWait.h"
#include "TestSupport/Navigation/RecordingNavigation.h"
#include "TestSupport/Priming/PrimingStack.h"
#include "TestSupport/Worker/FixtureRecordWorker.h"
#include "Tessaline/PlatformAPI.h"
#include "Venhallow/FeatureFlagManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace nolvaren {
namespace {

namespace dcl = platform::declarative;
using platform::foundation::JSON;
using namespace std::chrono_literals;

constexpr const char* kFailingPatch = "/services/data/v58.0/ui-api/records/001B";
constexpr const char* kErrorBody =
    R"([{"output":{"errors":[{"message":"<p>Name is <b>required</b></p>","errorCode":"REQUIRED_FIELD_MISSING"},)"
    R"({"message":"Tom &amp; Jerry may not edit","errorCode":"FIELD_CUSTOM_VALIDATION_EXCEPTION"}],)"
    R"("fieldErrors":{"Rating":[{"field":"Rating","fieldLabel":"Rating","message":"Rating &lt;b&gt; is %d wrong",)"
    R"("errorCode":"INVALID_OR_NULL_FOR_RESTRICTED_PICKLIST"}]}}}])";

// The drafts list with the failed draft, as the driver dumps it.
constexpr const char* kExpectedList = R"(RVLPluginDraftList > VStack(center, 0) [draft_list] pad(h16) pad(t16) bg #F3F2F2 title "Drafts" inline a11y(contain)
  VStack(leading, 0)
    List list plain bg #F3F2F2
      RVLDraftRow rowSeparator hidden rowInsets(0) rowBg(Rectangle fill #F3F2F2) > QuorvaneDraftRow > VStack(leading, 0) bg #FFFFFF clip(rc8 tl tr) clip(rc8 bl br) frame(minH58) alert "Undo changes?"
        HStack(center, 16) [draft_row] pad(h16) a11y(combine) pad(t12)
          ZStack
            RemoteImage "https://x/a.png" loading spinner resizable bg #7F8DE1 frame(w32, h32, leading) clip(rr4c)
            Image "draft-error-badge" resizable fit frame(w15, h15) pad(l20) pad(t26)
          VStack(leading, 4)
            Text [draft_title] "Draft Update" 14 bold #080707
            Text [draft_objectName] "Accounts" 14 #3E3E3C
          Spacer
        VStack(leading, 2) pad(l26) pad(r16)
          Circle fill #BA0517 frame(w5, h5) offset(-20, 15) pad(l16)
          Text [draft_error_message] "Name is required" #BA0517 align leading 14 pad(l12)
          Circle fill #BA0517 frame(w5, h5) offset(-20, 15) pad(l16)
          Text [draft_error_message] "Tom & Jerry may not edit" #BA0517 align leading 14 pad(l12)
          Circle fill #BA0517 frame(w5, h5) offset(-20, 15) pad(l16)
          Text [draft_error_message] "Rating <b> is %d wrong" #BA0517 align leading 14 pad(l12)
          HStack pad(v20)
            Spacer
            Button "Undo" style borderless frame(h44)
              Text [draft_undo_button] "Undo" 16 semibold #BA0517 pad(h15) pad(v11) overlay(RoundedRectangle(8c) stroke #BA0517 1)
            Button "Edit" style borderless frame(w44)
              Text [draft_edit_button] "Edit" #FFFFFF 16 semibold pad(h16) pad(v12) bg(RoundedRectangle(8c) fill #0176D3)
)";

std::string account(const std::string& id, const std::string& name) {
    return R"({"id":")" + id + R"(","apiName":"Account","fields":{"Name":{"value":")" + name +
           R"(","displayValue":null}}})";
}

void drainUntil(const std::function<bool()>& done, const std::string& what) {
    testsupport::drainMainUntil(done, std::chrono::seconds(30), what);
}

// The first node of `view`'s tree whose definition is `definition`.
std::optional<kestrimo::UVMView> findNode(const kestrimo::UVMView& view, const std::string& definition) {
    if (view.definition == definition) return view;
    if (!view.regions.components) return std::nullopt;
    for (const auto& child : view.regions.components->components) {
        if (auto found = findNode(child, definition)) return found;
    }
    return std::nullopt;
}

class DraftsEndToEndTest : public ::testing::Test {
protected:
    DraftsEndToEndTest() {
        seedStore();
        stack.server().putRecord("001A", account("001A", "Acme"));
        stack.server().putRecord("001B", account("001B", "Bolt"));
        stack.server().putRecord("001C", account("001C", "Crest"));
        stack.boot();
        platform::net::setPathSource(path);
        NolvarenLogger::setProvidedLogger(stack.logger());
        registry->add({"GallowinManager", 1}, stack.manager());
        registry->add(skelmira::O11yCustomSchemaService::serviceIdentifier(),
                      std::make_shared<skelmira::O11yCustomSchemaService>(api));
        dataProvider->configureWithService(stack.manager());
    }
    ~DraftsEndToEndTest() override {
        NolvarenLogger::setProvidedLogger(nullptr);
        platform::net::resetPathSource();
        registry->removeAll();
    }

    // Records and the Account description, in the store the manager opens at boot.
    void seedStore() {
        const auto folder = stack.storeFile().parent_path();
        std::filesystem::create_directories(folder);
        auto store = dastrel::SQLiteStore::open({folder, dastrel::SQLiteStore::EncryptionOption::key([](auto) {
                                                     return testsupport::PrimingStack::storeKey();
                                                 })});
        using Worker = testsupport::FixtureRecordWorker;
        Worker::putRows(*store, {{Worker::recordKey("001A"), account("001A", "Acme")},
                                 {Worker::recordKey("001B"), account("001B", "Bolt")},
                                 {Worker::recordKey("001C"), account("001C", "Crest")},
                                 {Worker::objectInfoKey("Account"),
                                  R"({"apiName":"Account","label":"Account","labelPlural":"Accounts",)"
                                  R"("themeInfo":{"color":"7F8DE1","iconUrl":"https://x/a.png"}})"}});
    }

    void edit(const std::string& recordId, const std::string& name) {
        auto answered = testsupport::futureOf<std::shared_ptr<dastrel::DataServiceProtocol>>(
            [&](auto done) { stack.manager()->requestDataService([done](auto service, auto) { done(service); }); });
        auto service = testsupport::awaitOnMain(std::move(answered), 30s, "data service");
        auto updated = testsupport::futureOf<bool>([&](auto done) {
            service->invokeAdapter("updateRecord", R"({"recordId":")" + recordId + R"(","fields":{"Name":")" + name + R"("}})",
                                   [done](dastrel::AdapterResult result) { done(result.isSuccess()); });
        });
        ASSERT_TRUE(testsupport::awaitOnMain(std::move(updated), 30s, "updateRecord"));
    }

    // What the worker's queue does while it runs: uploads the next draft.
    void uploadNext() {
        auto queue = testsupport::awaitOnMain(testsupport::futureOf<std::shared_ptr<dastrel::DraftQueue>>([&](auto done) {
                                                  stack.manager()->requestDraftQueue([done](auto queue, auto) { done(queue); });
                                              }),
                                              30s, "draft queue");
        ASSERT_TRUE(queue);
        auto processed = testsupport::futureOf<bool>(
            [&](auto done) { queue->processNextAction([done](auto) { done(true); }); });
        testsupport::awaitOnMain(std::move(processed), 30s, "upload");
    }

    dastrel::DraftQueueState workerQueueState() {
        auto manager = testsupport::awaitOnMain(
            testsupport::futureOf<std::shared_ptr<dastrel::DraftManagerProtocol>>(
                [&](auto done) { stack.manager()->requestDraftManager([done](auto manager, auto) { done(manager); }); }),
            30s, "draft manager");
        return testsupport::awaitOnMain(testsupport::futureOf<dastrel::DraftQueueState>([&](auto done) {
                                            manager->getQueue([done](auto result) { done(result.value().queueState); });
                                        }),
                                        30s, "queue state");
    }

    // Waits until the worker's queue is in `state` (the monitors' last report reached it).
    void waitForQueue(dastrel::DraftQueueState state, const std::string& what) {
        const auto limit = std::chrono::steady_clock::now() + 30s;
        while (workerQueueState() != state) {
            if (std::chrono::steady_clock::now() > limit) throw std::runtime_error(what + ": no answer in time");
            std::this_thread::sleep_for(10ms);
        }
    }

    testsupport::PrimingStack stack{"DraftsEndToEnd."};
    platform::foundation::ManualClock clock;
    std::shared_ptr<platform::net::ManualPathSource> path =
        std::make_shared<platform::net::ManualPathSource>(platform::net::NetworkPath{platform::net::PathStatus::unsatisfied});
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<testsupport::RecordingNavigation> navigation = std::make_shared<testsupport::RecordingNavigation>();
    std::shared_ptr<testsupport::RecordingInstrumentation> instrumentation =
        std::make_shared<testsupport::RecordingInstrumentation>();
    std::shared_ptr<tessaline::PlatformAPI> api = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", std::nullopt), "u@example.com", "U", std::nullopt, std::nullopt),
        navigation, nullptr, nullptr, instrumentation, nullptr, stack.logger(), registry);
    std::shared_ptr<gallowin::DastrelDataProvider> dataProvider = std::make_shared<gallowin::DastrelDataProvider>();
    std::shared_ptr<venhallow::FeatureFlagManager> flags = std::make_shared<venhallow::FeatureFlagManager>();
};

TEST_F(DraftsEndToEndTest, DraftsSyncFailAndAreUndoneFromTheList) {
    auto model = DraftStatusViewModel::create(stack.manager(), flags, navigation, instrumentation, registry);
    dcl::Host badgeHost(dcl::component<DraftStatusView>(model, ravensel::ComponentContext(std::nullopt, nullptr, api)));
    dcl::Driver badge(badgeHost, clock);
    drainUntil([&] { return model->hasStartedUp(); }, "the model's start-up");
    badge.settle();

    // Offline, two records are edited: the badge counts them and the queue stays stopped.
    stack.server().on("PATCH", kFailingPatch, [](const auto&) {
        return testsupport::ServerResponse{400, kErrorBody, "application/json", {}};
    });
    edit("001A", "Acme 2");
    edit("001B", "");
    drainUntil([&] { return model->draftItems.get().size() == 2; }, "two drafts");
    badge.settle();
    EXPECT_EQ(badge.text(badge.find("draft_count")), "2");
    EXPECT_EQ(workerQueueState(), dastrel::DraftQueueState::stopped);

    // Online: the queue starts; one upload succeeds, the other fails with the HTML error body.
    path->setPath({platform::net::PathStatus::satisfied});
    drainUntil([&] { return model->isSyncing.get(); }, "queue start");
    EXPECT_EQ(workerQueueState(), dastrel::DraftQueueState::started);
    uploadNext();
    drainUntil([&] { return model->draftItems.get().size() == 1; }, "first upload");
    uploadNext();
    drainUntil([&] { return model->hasDraftConflict(); }, "failed upload");
    badge.settle();
    EXPECT_TRUE(badge.findIfAny("draft_sync_error_message"));
    EXPECT_TRUE(badge.text(badge.find("draft_count")).starts_with("1"));

    // The badge opens the drafts list; its page reference carries the layout that places the list.
    badge.tap(badge.find("draft_title"));
    const auto references = navigation->pageReferences();
    ASSERT_EQ(references.size(), 1u);
    const auto layout = kestrimo::UVMRoot::decode(references[0]["state"]["UEM"].get<std::string>());
    const auto node = findNode(layout.view, "rvlp/draftList");
    ASSERT_TRUE(node);
    auto listModel = DraftListViewModel::create(api, dataProvider);
    dcl::Host listHost(dcl::component<RVLPluginDraftList>(*node, ravensel::ComponentContext(std::nullopt, dataProvider, api),
                                                          listModel));
    dcl::Driver list(listHost, clock);
    drainUntil([&] { return listModel->records.get()->size() == 1 && !listModel->isLoading.get(); }, "list load");
    list.settle();
    std::vector<std::string> messages;
    for (const auto& message : list.findAll("draft_error_message")) messages.push_back(list.text(message));
    EXPECT_EQ(messages, (std::vector<std::string>{"Name is required", "Tom & Jerry may not edit",
                                                  "Rating <b> is %d wrong"}));
    EXPECT_EQ(list.text(list.find("draft_title")), "Draft Update");
    EXPECT_EQ(list.text(list.find("draft_objectName")), "Accounts");
    EXPECT_EQ(list.dump(), kExpectedList);

    // Undo, confirmed, removes the draft: the list shows its empty state and the badge goes away.
    list.tap(list.find("draft_undo_button"));
    list.settle();
    list.choose(list.presented().at(0), "Undo");
    drainUntil([&] { return listModel->records.get()->size() == 0 && model->draftItems.get().empty(); }, "undo");
    // The deletion's own notification starts one more load; let it end.
    std::this_thread::sleep_for(100ms);
    drainUntil([&] { return !listModel->isLoading.get(); }, "last load");
    list.settle();
    badge.settle();
    EXPECT_FALSE(badge.findIfAny("draft_status"));
    EXPECT_EQ(list.text(list.findText("No drafts here!")), "No drafts here!");
}

// A connection that flaps while a draft uploads (the monitors report online, offline and online again
// within a second) uploads the draft once: while the upload waits at the server; when the upload's
// connection broke before the server took it; and when it broke after (the answer lost), so that the
// draft goes up again after the flap and the server takes it no second time.
TEST_F(DraftsEndToEndTest, AFlappingConnectionUploadsTheDraftExactlyOnce) {
    auto model = DraftStatusViewModel::create(stack.manager(), flags, navigation, instrumentation, registry);
    // An edit made while the model reads the queue and registers its listener would reach it only with
    // the next change.
    drainUntil([&] { return model->hasStartedUp(); }, "the model's start-up");
    using Mode = testsupport::PlatformServer::FailureMode;
    struct Case {
        const char* what;
        const char* recordId;
        Mode firstUpload;  // none: it waits at the server through the flap
    };
    const Case cases[] = {{"the upload waits at the server through the flap", "001A", Mode::none},
                          {"the upload's connection breaks, then the flap", "001B", Mode::dropConnection},
                          {"the server takes the upload, its answer is lost, then the flap", "001C", Mode::dropAnswer}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string recordPath = std::string("/services/data/v58.0/ui-api/records/") + c.recordId;
        const auto patches = [&] {
            const auto requests = stack.server().requests(recordPath);
            return std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.method == "PATCH"; });
        };
        // The model's sync ended with the last case's upload; a queue left started stops when the model
        // saw offline, and one stopped uploads nothing until the model starts it.
        path->setPath({platform::net::PathStatus::unsatisfied});
        waitForQueue(dastrel::DraftQueueState::stopped, "offline");
        edit(c.recordId, "Flapped");
        drainUntil([&] { return model->draftItems.get().size() == 1; }, "the draft");
        const auto before = stack.server().recordEdits().size();

        const bool breaks = c.firstUpload != Mode::none;
        if (breaks) {
            stack.server().setFailureMode(c.firstUpload);
        } else {
            stack.server().holdRequests(recordPath);
        }
        path->setPath({platform::net::PathStatus::satisfied});
        drainUntil([&] { return patches() >= 1; }, "the upload");
        if (breaks) {
            drainUntil([&] {
                const auto items = model->draftItems.get();
                return items.size() == 1 && items[0].state == dastrel::DraftActionStatus::pending;
            }, "the broken upload");
            stack.server().setFailureMode(Mode::none);
        } else {
            ASSERT_TRUE(stack.server().waitForHeldRequests(1));
        }
        path->setPath({platform::net::PathStatus::unsatisfied});
        waitForQueue(dastrel::DraftQueueState::stopped, "the flap's offline");
        path->setPath({platform::net::PathStatus::satisfied});
        // Once the upload of a broken first try ends before a drain's check, the model is seen past its
        // sync, with the draft gone.
        drainUntil([&] { return model->isSyncing.get() || model->draftItems.get().empty(); }, "the flap's online");
        stack.server().releaseHeldRequests();
        drainUntil([&] { return model->draftItems.get().empty(); }, "the upload's end");

        EXPECT_EQ(stack.server().recordEdits().size(), before + 1);
        EXPECT_EQ(patches(), breaks ? 2 : 1);
        EXPECT_NE(stack.server().storedRecord(c.recordId)->find("Flapped"), std::string::npos);
    }
}

}  // namespace
}  // namespace nolvaren
