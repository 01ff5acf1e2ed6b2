/*
 * Drives a DraftModel against fake services and checks what it publishes, what it logs and which
 * calls reach the draft manager and the data service. The model posts its answers to the main
 * queue, so a test acts, calls drain() to run the waiting blocks, and only then reads queueState,
 * drafts or recordDetails. Log lines written within a call can be read without a drain. The last
 * tests need no model: they check the JSON text of a queue item and the printed form of the
 * manager's errors.
 */
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Tarvelle/Sources/DraftControlPlugin/Model/DraftManagerError.h"
#include "Tarvelle/Sources/DraftControlPlugin/Model/DraftModel.h"
#include "Tarvelle/Sources/DraftControlPlugin/Model/DraftQueueItemJson.h"
#include "Tarvelle/Tests/DeveloperToolsFixtures.h"

#include <gtest/gtest.h>

#include <thread>

namespace tarvelle {
namespace {

using dastrel::DraftQueueState;
using platform::foundation::JSON;
using testing::draftItem;

// GoogleTest builds a new fixture for each test, so the fake services start fresh, while the
// logger is shared and has to be emptied in SetUp. Without that, checks on the whole log or on its
// last line could see lines from an earlier test.
class DraftModelTest : public ::testing::Test {
protected:
    void SetUp() override { AppLogger::logger()->clear(); }
    static void drain() { platform::dispatch::MainQueue::drain(); }
    static std::vector<std::string> logs() { return testing::logsOf(DraftModel::kLogType); }
    static std::vector<std::string> ids(const std::vector<dastrel::DraftQueueItem>& items) {
        std::vector<std::string> result;
        for (const auto& item : items) result.push_back(item.id);
        return result;
    }

    testing::DeveloperToolsServices services;
};

TEST_F(DraftModelTest, WithoutServiceManagerTheModelWaitsAndCommandsDoNothing) {
    // Passing false leaves the model without a draft manager. Both log lines are already there
    // when make returns, before any drain.
    const auto model = DraftModel::make(services.api(false));
    EXPECT_EQ(logs(), (std::vector<std::string>{"Gallowin is not available",
                                                "Draft manager state retrieved with error: vsdkServiceNotAvailable"}));
    model->startQueue();
    model->clearAllDrafts();
    bool called = false;
    // With no manager the removal ends in a log line and the callback is never run. The drain
    // comes before the check so that a call deferred to the main queue would be noticed too.
    model->removeDraft(draftItem("d1"), [&](auto) { called = true; });
    drain();
    EXPECT_FALSE(called);
    EXPECT_EQ(model->queueState.get(), DraftQueueState::waiting);
    EXPECT_TRUE(model->drafts.get().empty());
    EXPECT_EQ(logs().back(), "Could not obtain draft manager.");
}

TEST_F(DraftModelTest, PublishesTheQueueOnceThenAfterEveryReportedChange) {
    // The items must be in place before make, because the model asks for the queue while it is
    // being built; the call count is already 1 on return.
    services.draftManager->state.items = {draftItem("d1"), draftItem("d2")};
    const auto model = DraftModel::make(services.api());
    EXPECT_EQ(services.draftManager->getQueueCalls, 1);
    // The fake has been asked by now, but the answer is still a block on the main queue, so the
    // model keeps its initial waiting state until the drain.
    EXPECT_EQ(model->queueState.get(), DraftQueueState::waiting) << "published on the main queue only";
    drain();
    EXPECT_EQ(model->queueState.get(), DraftQueueState::stopped);
    EXPECT_EQ(ids(model->drafts.get()), (std::vector<std::string>{"d1", "d2"}));

    model->startQueue();
    drain();
    EXPECT_EQ(model->queueState.get(), DraftQueueState::started);
    model->stopQueue();
    drain();
    EXPECT_EQ(model->queueState.get(), DraftQueueState::stopped);
    EXPECT_EQ(logs().back(), "Retrieved draft manager");
}

TEST_F(DraftModelTest, AnswersFromOtherThreadsApplyInTheOrderTheyCame) {
    const auto model = DraftModel::make(services.api());
    drain();
    // The test calls the model's own listener directly, playing a manager that reports from
    // another thread.
    auto& listener = services.draftManager->listeners.at(0);
    std::thread worker([&] {
        for (int index = 0; index < 50; ++index) {
            // Even indexes report error and odd ones started, each with a single draft named after
            // the index. The last report is index 49, so the model must end on started with d49;
            // if 48 were applied last it would show error and d48.
            dastrel::DraftManagerState state{index % 2 ? DraftQueueState::started : DraftQueueState::error,
                                             {draftItem("d" + std::to_string(index))}};
            listener(state, dastrel::DraftQueueItemOperationType::ItemUpdated, std::nullopt);
        }
    });
    // Joining first guarantees that all 50 reports have been made before the drain, which then
    // applies them on the test's thread.
    worker.join();
    drain();
    EXPECT_EQ(model->queueState.get(), DraftQueueState::started);
    EXPECT_EQ(ids(model->drafts.get()), (std::vector<std::string>{"d49"}));
}

TEST_F(DraftModelTest, ARemovedModelUnsubscribesOnceAndIgnoresLateAnswers) {
    auto model = DraftModel::make(services.api());
    // This is a copy, unlike the reference in the test above, so it stays callable whatever
    // unsubscribing does to the fake's list.
    const auto listener = services.draftManager->listeners.at(0);
    // The first getQueue answer has not been drained yet. The unsubscribe count can reach 1 right
    // here only if neither that waiting block nor the listener copy keeps the model alive.
    model.reset();
    EXPECT_EQ(services.draftManager->unsubscribes, 1);
    listener({DraftQueueState::started, {}}, dastrel::DraftQueueItemOperationType::QueueStarted, std::nullopt);
    drain();  // the earlier getQueue block and the late one find no model
    EXPECT_EQ(services.draftManager->unsubscribes, 1);
}

TEST_F(DraftModelTest, ClearAllRemovesEachQueuedDraftAndNothingOnAnEmptyQueue) {
    const auto model = DraftModel::make(services.api());
    drain();
    // Drops the lines logged while the model was set up, so the empty log below speaks for
    // clearAllDrafts alone.
    AppLogger::logger()->clear();
    model->clearAllDrafts();
    EXPECT_TRUE(services.draftManager->removed.empty());
    EXPECT_TRUE(logs().empty());

    // The fake's state is changed without telling the model, whose published list is still empty.
    // Three removals therefore show that clearAllDrafts asks the manager for the current queue
    // instead of using that list.
    services.draftManager->state.items = {draftItem("d1"), draftItem("d2"), draftItem("d3")};
    model->clearAllDrafts();
    drain();
    EXPECT_EQ(services.draftManager->removed, (std::vector<std::string>{"d1", "d2", "d3"}));
    EXPECT_TRUE(model->drafts.get().empty());
}

TEST_F(DraftModelTest, RemoveHandsTheResultToItsCallbackOnceAndLogsAFailure) {
    services.draftManager->state.items = {draftItem("d1"), draftItem("d2")};
    const auto model = DraftModel::make(services.api());
    int calls = 0;
    model->removeDraft(draftItem("d1"), [&](auto result) {
        ++calls;
        EXPECT_TRUE(result.isSuccess());
    });
    drain();
    EXPECT_EQ(ids(model->drafts.get()), (std::vector<std::string>{"d2"}));

    // From here on the fake refuses removals, so the second call takes the failure path.
    services.draftManager->removeError = std::make_shared<platform::foundation::GenericError>("rejected");
    model->removeDraft(draftItem("d2"), [&](auto result) {
        ++calls;
        EXPECT_TRUE(result.isFailure());
    });
    drain();
    // One call for the success and one for the failure; a result delivered twice would make it 3.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(logs().back(), "Could not remove draft item for id d2. Error = rejected");
    // A refused removal must leave d2 in the published list.
    EXPECT_EQ(ids(model->drafts.get()), (std::vector<std::string>{"d2"}));
}

TEST_F(DraftModelTest, FetchDetailsWithoutTargetSendsNoAdapterRequest) {
    const auto model = DraftModel::make(services.api());
    struct Case {
        dastrel::DraftQueueItem draft;
        std::string logged;
    };
    // The second argument of draftItem is the target id and the third the target's API name. The
    // first case lacks the id; the second has an id but no name. Each has its own log line.
    const Case cases[] = {
        {draftItem("d1", std::nullopt), "Draft item does not have a target id."},
        {draftItem("d1", "001A", std::nullopt), "Could not determine draft target API name"},
    };
    for (const auto& testCase : cases) {
        model->fetchDraftDetails(testCase.draft);
        drain();
        EXPECT_EQ(logs().back(), testCase.logged);
    }
    // Both checks come before any adapter is asked, so not even the object info request goes out.
    EXPECT_TRUE(services.dataService->requests.empty());
    EXPECT_FALSE(model->recordDetails.get());
}

TEST_F(DraftModelTest, FetchDetailsAsksObjectInfoThenTheRecordWithWellFormedConfigurations) {
    struct Case {
        std::string name;
        std::optional<JSON> objectInfo;  // none: the adapter fails
        std::optional<JSON> record;      // none: the adapter fails
        // The names expected in the record request: the API name, a dot and the field name, for
        // each field in the object info. It is an empty array when the object info fails or lists
        // no fields.
        JSON optionalFields;
        // On success this is the record indented by two spaces; on failure it is the error's text.
        std::string details;
    };
    const Case cases[] = {
        {"object info fails", std::nullopt, JSON{{"id", "001A"}}, JSON::array(), JSON{{"id", "001A"}}.dump(2)},
        {"object info without fields", JSON{{"apiName", "x"}}, JSON{{"id", "001A"}}, JSON::array(),
         JSON{{"id", "001A"}}.dump(2)},
        {"two fields", JSON{{"fields", {{"Name", {}}, {"Phone", {}}}}}, JSON{{"id", "001A"}},
         JSON{"Acc\"o\\unt.Name", "Acc\"o\\unt.Phone"}, JSON{{"id", "001A"}}.dump(2)},
        {"record fails", JSON{{"fields", JSON::object()}}, std::nullopt, JSON::array(), "record gone"},
    };
    for (const auto& testCase : cases) {
        // Each case gets its own services, since recorded requests and prepared answers would
        // otherwise carry over and upset the count of two.
        testing::DeveloperToolsServices fresh;
        if (testCase.objectInfo) fresh.dataService->answers.emplace("getObjectInfo", dastrel::AdapterResult::success(*testCase.objectInfo));
        fresh.dataService->answers.emplace("getRecord", testCase.record ? dastrel::AdapterResult::success(*testCase.record)
                                                                        : testing::TableDataService::failure("record gone"));
        const auto model = DraftModel::make(fresh.api());
        model->fetchDraftDetails(draftItem("d1", "00\"1\\A", "Acc\"o\\unt"));
        drain();
        const auto& requests = fresh.dataService->requests;
        // Two requests are expected even when object info fails, because the record is still
        // fetched, just without optional fields. ASSERT ends the test here, before the indexing
        // below could read past the end.
        ASSERT_EQ(requests.size(), 2u) << testCase.name;
        EXPECT_EQ(requests[0].adapterId, "getObjectInfo");
        // Comparing parsed JSON instead of text keeps the check free of spacing and key order.
        EXPECT_EQ(JSON::parse(requests[0].config), (JSON{{"objectApiName", "Acc\"o\\unt"}})) << testCase.name;
        EXPECT_EQ(requests[1].adapterId, "getRecord");
        EXPECT_EQ(JSON::parse(requests[1].config), (JSON{{"recordId", "00\"1\\A"},
                                                         {"fields", {"Acc\"o\\unt.Id"}},
                                                         {"optionalFields", testCase.optionalFields}}))
            << testCase.name;
        EXPECT_EQ(model->recordDetails.get(), testCase.details) << testCase.name;
    }
}

TEST_F(DraftModelTest, TheAnswersAreLoggedByTheirShapeNotTheirRecordData) {
    services.dataService->answers.emplace(
        "getObjectInfo", dastrel::AdapterResult::success(JSON{{"apiName", "Account"}, {"fields", {{"Phone", {}}}}}));
    services.dataService->answers.emplace(
        "getRecord", dastrel::AdapterResult::success(JSON{{"id", "001A"}, {"fields", {{"Phone", "(415) 555-0100"}}}}));
    const auto model = DraftModel::make(services.api());
    model->fetchDraftDetails(draftItem("d1", "001A", "Account"));
    drain();
    const auto logged = logs();
    EXPECT_NE(std::find(logged.begin(), logged.end(), "VALUE: an object with apiName, fields"), logged.end());
    // Only member names are logged, never their values. The line puts fields before id although
    // the answer is built the other way round.
    EXPECT_NE(std::find(logged.begin(), logged.end(), "VALUE: an object with fields, id"), logged.end());
    for (const auto& line : logged) EXPECT_EQ(line.find("555-0100"), std::string::npos) << line;
    EXPECT_NE(model->recordDetails.get()->find("555-0100"), std::string::npos) << "the screen still shows it";
}

TEST(DraftQueueItemJsonTest, LeavesAbsentMembersOutAndWritesRawTexts) {
    auto bare = draftItem("d1", std::nullopt, std::nullopt, dastrel::DraftActionOperationType::delete_);
    const auto json = JSON::parse(asJson(bare));
    // Equality with the whole object proves that absent members are left out and not written as
    // null.
    EXPECT_EQ(json, (JSON{{"id", "d1"}, {"state", "pending"}, {"operationType", "delete"}, {"timestamp", 1700000000000}}));

    auto failed = draftItem("d2");
    failed.error = dastrel::DraftQueueItemError{400, {}, false, "Bad Request", std::nullopt};
    const auto withError = JSON::parse(asJson(failed));
    EXPECT_FALSE(withError["error"].contains("bodyString"));
    EXPECT_NE(asJson(failed).find("\n  "), std::string::npos) << "indented";
}

TEST(DraftQueueItemJsonTest, AnItemThatCannotBeEncodedGivesAnErrorObject) {
    // The byte 0xFF cannot occur in UTF-8, so this id cannot be encoded as a JSON string.
    auto broken = draftItem("bad\xff");
    const auto json = JSON::parse(asJson(broken));
    ASSERT_TRUE(json.contains("error"));
    // The error object replaces the item entirely, with no half-written members beside it, and the
    // text still parses.
    EXPECT_EQ(json.size(), 1u);
}

TEST(DraftManagerErrorTest, PrintsCaseNamesAndTheWrappedError) {
    using Case = DraftManagerError::Case;
    EXPECT_EQ(DraftManagerError(Case::dastrelDataServiceNotAvailable).description(), "dastrelDataServiceNotAvailable");
    // The other case adds its wrapped error's text in brackets; the case above prints its bare
    // name.
    EXPECT_EQ(DraftManagerError(Case::other, std::make_shared<platform::foundation::GenericError>("boom")).description(),
              "other(error: boom)");
}

}  // namespace
}  // namespace tarvelle
