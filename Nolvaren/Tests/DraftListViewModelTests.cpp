/*
 * Checks how queued drafts become the rows of a published list, and how the error body of a failed
 * draft is decoded into plain messages and a flag. The fixture runs the list model over a fake
 * draft queue, a metadata provider and a recording logger: a test sets the queue's state, creates
 * the model, loads, and reads the rows back. The state comes first, because a load reads the queue
 * as it stands at that moment. Loads finish on other threads, so the fixture waits for a named
 * condition before a test looks at the result. The decoder tests need no fixture: they hand over
 * text and look at which alternative the result holds.
 */
#include "Nolvaren/Classes/Presentation/ViewModels/DraftErrorEnvelope.h"
#include "Nolvaren/Classes/Presentation/ViewModels/DraftListViewModel.h"
#include "Nolvaren/Classes/Presentation/NolvarenViewModel.h"

#include "Nolvaren/Tests/NolvarenTestPlatform.h"
#include "Platform/Foundation/JSON.h"
#include "Ravensel/Providers/DataProvider/DataProvider.h"
#include "TestSupport/NestedJSON.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>
#include <thread>

namespace nolvaren {
namespace {

using dastrel::DraftQueueState;
using kestrimo::FreeJSONArray;
using kestrimo::FreeJSONObject;
using kestrimo::FreeJSONValue;
using ravensel::ObjectRepresentation;
using ravensel::RecordRepresentation;
using testing::draft;
using namespace std::chrono_literals;

// Object metadata by type; a type in `failing` answers with an error. Counts the queries.
class ObjectInfoProvider : public ravensel::DataProvider {
public:
    // Fails at once. Rows can therefore come only from the drafts themselves and the object
    // metadata, not from a record fetch.
    void record(const std::string&, const std::string&, const std::vector<std::string>&, ravensel::RavenselCachePolicy,
                const std::optional<std::string>&, Completion<RecordRepresentation> completion) override {
        completion(platform::foundation::Result<RecordRepresentation>::failure(
            std::make_shared<platform::foundation::GenericError>("no records here")));
    }
    void objectInfo(const std::string& objectType, ravensel::RavenselCachePolicy, const std::optional<std::string>&,
                    Completion<ObjectRepresentation> completion) override {
        {
            // The lock covers the push alone. The completion runs after it is released, so a
            // callback that calls queried() or asks for another type does not block on the same
            // mutex.
            std::lock_guard lock(mutex);
            queries.push_back(objectType);
        }
        if (failing.contains(objectType)) {
            return completion(platform::foundation::Result<ObjectRepresentation>::failure(
                std::make_shared<platform::foundation::GenericError>("offline")));
        }
        // The labels and the icon are derived from the type, so a test can predict them: "Account"
        // gives the plural "Accounts" and the icon "/img/Account".
        completion(platform::foundation::Result<ObjectRepresentation>::success(ObjectRepresentation(
            objectType, objectType, objectType + "s", ravensel::ThemeRepresentation("/img/" + objectType, "#112233"))));
    }
    void query(const ravensel::QueryData&, ravensel::RavenselCachePolicy, const std::optional<std::string>&,
               Completion<kestrimo::FreeJSONObject> completion) override {
        completion(platform::foundation::Result<kestrimo::FreeJSONObject>::failure(
            std::make_shared<platform::foundation::GenericError>("no queries here")));
    }
    // Returns a copy made under the lock, in order of arrival, so a test may sort it while workers
    // go on adding to the original.
    std::vector<std::string> queried() const {
        std::lock_guard lock(mutex);
        return queries;
    }

    // Fill this before a load starts and leave it alone while one runs: objectInfo reads it
    // without taking the lock.
    std::set<std::string> failing;

private:
    mutable std::mutex mutex;
    std::vector<std::string> queries;
};

// A missing field becomes a default value, so a comparison with the expected one fails as an
// ordinary mismatch instead of reading an empty optional.
FreeJSONValue valueOf(const RecordRepresentation& row, const std::string& key) {
    return row.getValueForFieldAPI(key).value_or(FreeJSONValue());
}

// Expects the "errors" key on the row even when nothing failed: a draft without errors holds an
// empty array, it does not lack the key.
std::vector<std::string> errorsOf(const RecordRepresentation& row) {
    std::vector<std::string> messages;
    for (const auto& message : *row.fields().at("errors").arrayValue()) messages.push_back(*message.stringValue());
    return messages;
}

// Owns the fakes, the provider and the model under test. The destructor lets go of the model first
// and waits for that to finish, because the model still has to unsubscribe from a queue that the
// platform member owns.
class DraftListViewModelTest : public ::testing::Test {
protected:
    ~DraftListViewModelTest() override {
        // A load still unwinding on a worker may hold the model a moment longer: its release (and its
        // unsubscription) ends within the test.
        std::weak_ptr<DraftListViewModel> released = model;
        model.reset();
        // A test that has already released its model, or made none, leaves an empty weak pointer
        // here. That counts as expired, so the condition holds from the start.
        platform.settleUntil([&] { return released.expired(); }, "the model's release");
        platform.settle();
    }

    void makeModel() {
        model = DraftListViewModel::create(platform.api, provider);
        // Registration ends some time after create() returns. Without this wait, a change sent by
        // the test right afterwards could pass before anyone listens.
        platform.settleUntil([&] { return platform.drafts->listenerCount() == 1; }, "listener registration");
    }
    // Loads and waits until a load has published (or the loading flag has dropped after a failure).
    void load() {
        // Only log lines beyond this count are taken as a sign that the present load failed, so
        // lines left by earlier loads in the same test do not end the wait.
        linesBefore = platform.logger->lines().size();
        auto watch = model->records.publisher().sink([this](const auto&) { published = true; });
        // Cleared after subscribing and before the load starts, so a value delivered during the
        // subscription itself is not mistaken for the load's result.
        published = false;
        // A failure is logged on a worker before the flag's drop reaches the main queue: wait for the drop.
        bool loading = false;
        bool loadEnded = false;
        // An end counts only after a start was seen. For the sequence false, true, false the first
        // value is ignored and the third one sets loadEnded.
        auto watchLoading = model->isLoading.publisher().sink([&](bool value) {
            if (value) loading = true;
            if (!value && loading) loadEnded = true;
        });
        model->getDraftRows();
        // A load ends in one of two ways: it publishes rows, or it logs a failure and then drops
        // its flag. Waiting for publication alone would hang on each failing load.
        platform.settleUntil(
            [&] { return published.load() || (platform.logger->lines().size() > linesBefore && loadEnded); },
            "a load");
        platform.settle();
    }
    std::vector<RecordRepresentation> rows() const { return model->records.get()->all(); }

    testing::NolvarenTestPlatform platform;
    std::shared_ptr<ObjectInfoProvider> provider = std::make_shared<ObjectInfoProvider>();
    std::shared_ptr<DraftListViewModel> model;
    std::atomic<bool> published{false};
    std::size_t linesBefore = 0;
};

// Reads back the derived fields of four drafts: two on one record, a create with a timestamp, and
// one without a target. The expected table is in queue order, so the loop also proves that rows
// keep the order of the queue.
TEST_F(DraftListViewModelTest, EachDraftBecomesOneRowWithItsObjectMetadata) {
    auto created = draft("d3", "r3", "Case");
    created.operationType = dastrel::DraftActionOperationType::create;
    created.timestamp = 42;
    platform.drafts->setState({DraftQueueState::stopped,
                               {draft("d1", "r1", "Account"), draft("d2", "r1", "Account"), created, draft("d4")}});
    makeModel();
    load();
    const auto list = rows();
    // Must stop the test on a mismatch: the loop below runs to the list's size and would read past
    // the four expected entries if there were more rows.
    ASSERT_EQ(list.size(), 4u);
    struct Expected {
        std::string recordId, objectType, draftId, labelPlural, operation;
        std::optional<std::string> iconUrl;
    };
    const Expected expected[] = {
        {"r1", "Account", "d1", "Accounts", "update", "/img/Account"},
        {"r1", "Account", "d2", "Accounts", "update", "/img/Account"},  // same record, its own draft id
        {"r3", "Case", "d3", "Cases", "create", "/img/Case"},
        {"d4", "Draft", "d4", "Draft", "update", std::nullopt},  // no target, no metadata
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(expected[i].draftId);
        EXPECT_EQ(list[i].recordId(), expected[i].recordId);
        EXPECT_EQ(list[i].objectType(), expected[i].objectType);
        EXPECT_EQ(list[i].iconUrl(), expected[i].iconUrl);
        // Icon and colour come from the same theme, so a row has both or neither.
        EXPECT_EQ(list[i].iconColor().has_value(), expected[i].iconUrl.has_value());
        EXPECT_EQ(valueOf(list[i], "id"), FreeJSONValue(expected[i].draftId));
        EXPECT_EQ(valueOf(list[i], "labelPlural"), FreeJSONValue(expected[i].labelPlural));
        EXPECT_EQ(list[i].fields().at("operationType"), FreeJSONValue(expected[i].operation));
        EXPECT_EQ(valueOf(list[i], "state"), FreeJSONValue("pending"));
        EXPECT_EQ(list[i].fields().at("unresolvable"), FreeJSONValue(false));
        EXPECT_TRUE(errorsOf(list[i]).empty());
    }
    EXPECT_EQ(valueOf(list[2], "timestamp"), FreeJSONValue(std::int64_t{42}));
    auto queried = provider->queried();
    // The order in which types are asked for is left open, so the copy is sorted. A repeated query
    // for d2's type would still show, as a third entry.
    std::sort(queried.begin(), queried.end());
    EXPECT_EQ(queried, (std::vector<std::string>{"Account", "Case"}));  // one query per object type
    EXPECT_FALSE(model->isLoading.get());
}

// A body is an array of envelopes, each holding record errors and field errors. In the ordering
// case the field errors come first in the text, yet E1 precedes F1, so the decoder sets the order
// and not the JSON. The code ENTITY_IS_DELETED in the second envelope alone is enough to set the
// flag for the whole summary.
TEST(DraftErrorEnvelopeTest, BodiesGiveTheirPlainMessagesInOrderAndTheUnresolvableFlag) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> messages;
        bool unresolvable;
    };
    const Case cases[] = {
        {"a deleted record", R"([{"output":{"errors":[{"message":"Gone","errorCode":"ENTITY_IS_DELETED"}],"fieldErrors":{}}}])",
         {"Gone"}, true},
        {"no access", R"([{"output":{"errors":[{"message":"No","errorCode":"INSUFFICIENT_ACCESS_OR_READONLY"}],"fieldErrors":{}}}])",
         {"No"}, true},
        {"other codes",
         R"([{"output":{"errors":[{"message":"Bad","errorCode":"FIELD_CUSTOM_VALIDATION_EXCEPTION"}],"fieldErrors":{}}}])",
         {"Bad"}, false},
        {"record errors before field errors, envelopes in order",
         R"([{"output":{"fieldErrors":{"Name":[{"field":"Name","fieldLabel":"Name","message":"F1","errorCode":"X"}]},
              "errors":[{"message":"E1","errorCode":"X"}]}},
             {"output":{"errors":[{"message":"E2","errorCode":"ENTITY_IS_DELETED"}],"fieldErrors":{}}}])",
         {"E1", "F1", "E2"}, true},
        {"markup and entities are shown as plain text",
         R"([{"output":{"errors":[{"message":"<b>Tom &amp; Jerry</b>","errorCode":"X"}],"fieldErrors":{}}}])",
         {"Tom & Jerry"}, false},
        {"a format is shown as text", R"([{"output":{"errors":[{"message":"%@ %d %n","errorCode":"X"}],"fieldErrors":{}}}])",
         {"%@ %d %n"}, false},
        {"empty lists", R"([{"output":{"errors":[],"fieldErrors":{}}}])", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = decodeDraftErrorBody(c.body);
        // Has to be an ASSERT: std::get below throws if the variant holds the failure instead.
        ASSERT_TRUE(std::holds_alternative<DraftErrorSummary>(decoded));
        EXPECT_EQ(std::get<DraftErrorSummary>(decoded), (DraftErrorSummary{c.messages, c.unresolvable}));
    }
}

// One bad member rejects the entire body. The second text has a readable message "M" but no
// errorCode, and it still gives a failure and not a summary with that message.
TEST(DraftErrorEnvelopeTest, UndecodableBodiesAreRefusedWhole) {
    const char* bodies[] = {
        R"({"output":{"errors":[],"fieldErrors":{}}})",                                   // an object, not an array
        R"([{"output":{"errors":[{"message":"M"}],"fieldErrors":{}}}])",                 // no errorCode
        R"([{"output":{"errors":[{"message":"M","errorCode":"X"}]}}])",                  // no fieldErrors
        R"([{"output":{"errors":[{"message":"M","errorCode":"X","field":7}],"fieldErrors":{}}}])",  // mistyped
        "<html><body>Internal error</body></html>",
        "",
    };
    for (const auto* body : bodies) {
        SCOPED_TRACE(body);
        EXPECT_TRUE(std::holds_alternative<DraftErrorDecodingFailure>(decodeDraftErrorBody(body)));
    }
}

// Both readers of a draft's error body take an envelope with one member nested `depth` deep beside its
// output: two levels are read, 100,000 levels are refused before anything walks them.
TEST(DraftErrorEnvelopeTest, BodiesNestedDeeperThanTheParseLimitAreRefused) {
    // The output part is valid and empty at each depth, so the nesting of the extra member is the
    // only thing that can make the two bodies differ in outcome.
    const auto body = [](std::size_t depth) {
        return R"([{"output":{"errors":[],"fieldErrors":{}},"other":)" + testsupport::nestedJSON(depth, "[", "]", "") +
               "}]";
    };
    // The two decoders report failure in different ways: the list's returns a failure type, the
    // record page's returns a string. Each lambda turns its result into one answer, whether the
    // body was read.
    const std::pair<const char*, std::function<bool(const std::string&)>> readers[] = {
        {"draft list",
         [](const std::string& text) { return std::holds_alternative<DraftErrorSummary>(decodeDraftErrorBody(text)); }},
        {"record page",
         [](const std::string& text) {
             return !std::holds_alternative<std::string>(NolvarenViewModel::decodeDraftErrorBody(text));
         }},
    };
    for (const auto& [name, reads] : readers) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(reads(body(2)));
        EXPECT_FALSE(reads(body(100000)));
    }
}

// The first draft carries a body that is no JSON, the second has failed without any body. Only the
// first leaves a log line, as the second has nothing to decode, and both rows end with an empty
// error list.
TEST_F(DraftListViewModelTest, AnUndecodableBodyLogsOnceAndLeavesTheDraftResolvable) {
    platform.drafts->setState({DraftQueueState::error,
                               {draft("d1", "r1", "Account", "<p>Server error</p>"), draft("d2", "r2", {}, std::nullopt, true)}});
    makeModel();
    load();
    const auto list = rows();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(errorsOf(list[0]).empty());
    EXPECT_EQ(list[0].fields().at("unresolvable"), FreeJSONValue(false));
    EXPECT_EQ(platform.logger->count("Unable to decode DraftErrorEnvelope: ", tessaline::LogLevel::error), 1u);
    EXPECT_TRUE(errorsOf(list[1]).empty());  // an error without a body
}

// The published rows are made when they are asked for: an error body is decoded (an unreadable one logged)
// only once its row is asked for, and once however often it is; each row is what the eager conversion
// makes, the plain messages of a failed draft's HTML body included.
TEST_F(DraftListViewModelTest, RowsAreMadeWhenAskedForAsTheEagerConversionMakesThem) {
    // The tags in the first message are dropped, while the escaped brackets in the second are text
    // and come out as real brackets. The field error has no fieldLabel and is still accepted, and
    // its code is what makes this row unresolvable.
    const std::string htmlBody =
        R"([{"output":{"errors":[{"message":"<p>Name is <b>required</b></p>","errorCode":"REQUIRED_FIELD_MISSING"}],)"
        R"("fieldErrors":{"Rating":[{"field":"Rating","message":"Tom &amp; Jerry &lt;b&gt;","errorCode":"ENTITY_IS_DELETED"}]}}}])";
    const std::vector<dastrel::DraftQueueItem> items{
        draft("d1", "r1", "Account"), draft("d2", "r2", "Case", htmlBody),
        draft("d3", "r3", "Account", "<html><body>Internal error</body></html>"),
        draft("d4", "r4", {}, std::nullopt, true), draft("d5")};
    platform.drafts->setState({DraftQueueState::error, items});
    makeModel();
    load();
    const auto published = model->records.get();
    ASSERT_EQ(published->size(), items.size());
    // Evaluated again after each access below, so the test can tell which access caused a decode.
    const auto undecodable = [&] {
        return platform.logger->count("Unable to decode DraftErrorEnvelope: ", tessaline::LogLevel::error);
    };
    // Publishing the list and asking for its size have not made the unreadable row.
    EXPECT_EQ(undecodable(), 0u);
    const RecordRepresentation& unreadable = published->at(2);
    EXPECT_EQ(undecodable(), 1u);
    // The same address twice means the row is kept after its first request, so a reference to it
    // stays usable and the second access decodes nothing.
    EXPECT_EQ(&published->at(2), &unreadable);
    EXPECT_EQ(undecodable(), 1u);
    EXPECT_EQ(errorsOf(published->at(1)), (std::vector<std::string>{"Name is required", "Tom & Jerry <b>"}));
    EXPECT_EQ(published->at(1).fields().at("unresolvable"), FreeJSONValue(true));

    std::vector<ObjectRepresentation> infos;
    // The metadata is listed in another order than the drafts, and there are two entries for five
    // drafts, so the conversion has to match them by type and not by position.
    for (const std::string type : {"Case", "Account"}) {
        infos.emplace_back(type, type, type + "s", ravensel::ThemeRepresentation("/img/" + type, "#112233"));
    }
    // The eager pass gets null as its last argument and leaves the platform's log as it was. The
    // count of one at the end therefore still belongs to the lazily made row.
    const auto eager = DraftListViewModel::toRecordRep(items, infos, nullptr);
    for (std::size_t index = 0; index < items.size(); ++index) {
        SCOPED_TRACE(items[index].id);
        EXPECT_EQ(published->at(index).toJSON(), eager[index].toJSON());
    }
    EXPECT_EQ(undecodable(), 1u);
}

// Two of three types fail, yet there is one line and no row at all: a list with Account's row
// alone is not published, and the second failure of the same load stays silent.
TEST_F(DraftListViewModelTest, AFailedMetadataQueryPublishesNothingAndLogsOnce) {
    platform.drafts->setState({DraftQueueState::stopped, {draft("d1", "r1", "Account"), draft("d2", "r2", "Case"),
                                                          draft("d3", "r3", "Lead")}});
    provider->failing = {"Case", "Lead"};
    makeModel();
    load();
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(model->isLoading.get());
    const auto failures = platform.logger->count("DraftsListViewModel -- Object Layout not available for ");
    EXPECT_EQ(failures, 1u);
}

TEST_F(DraftListViewModelTest, WithoutTheRuntimeServiceManagerALoadLogsAndKeepsTheRows) {
    platform.drafts->setState({DraftQueueState::stopped, {draft("d1", "r1")}});
    makeModel();
    load();
    ASSERT_EQ(rows().size(), 1u);
    // Registers null under the service's key after a good load. The next load cannot publish, so
    // load() returns through its other branch, a new log line followed by the flag's drop.
    platform.registry->add({"GallowinManager", 1}, nullptr);
    load();
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_FALSE(model->isLoading.get());
    EXPECT_EQ(platform.logger->count("DraftsListViewModel -- Gallowin not available/provided", tessaline::LogLevel::error),
              1u);
}

TEST_F(DraftListViewModelTest, ADeleteReloadsWithoutTheDraftAndARefusedDeleteOnlyLogs) {
    platform.drafts->setState({DraftQueueState::stopped, {draft("d1", "r1"), draft("d2", "r2")}});
    makeModel();
    load();
    platform.drafts->failRemovalWith("locked");
    // The number of queue reads is the evidence that a refused delete starts no reload; an
    // unchanged row count alone would not show it.
    const auto readsBefore = platform.drafts->queueReads();
    model->deleteDraft("d1");
    ASSERT_TRUE(platform.logger->waitForLines(1));
    platform.settle();
    EXPECT_EQ(platform.logger->messages().back(), "DraftsListViewModel -- Draft delete failed: locked");
    EXPECT_EQ(platform.drafts->queueReads(), readsBefore);
    EXPECT_EQ(rows().size(), 2u);

    // A fresh manager has no removal failure set. The model made earlier then works with it, so
    // the delete must look the service up through the registry when it is called, not keep the one
    // it found at creation.
    platform.drafts = std::make_shared<testing::FakeDraftManager>();
    platform.drafts->setState({DraftQueueState::stopped, {draft("d1", "r1"), draft("d2", "r2")}});
    platform.registry->add({"GallowinManager", 1},
                           std::make_shared<testsupport::WorkerServicesManager>(nullptr, platform.drafts));
    model->deleteDraft("d1");
    platform.settleUntil([&] { return rows().size() == 1; }, "reload after delete");
    EXPECT_EQ(platform.drafts->removed(), std::vector<std::string>{"d1"});
    EXPECT_EQ(valueOf(rows()[0], "id"), FreeJSONValue("d2"));
}

TEST_F(DraftListViewModelTest, ALoadEndingAfterALaterLoadHasPublishedChangesNothing) {
    platform.drafts->setState({DraftQueueState::stopped, {draft("d1", "r1"), draft("d2", "r2")}});
    makeModel();
    // Holding the answers keeps both loads open at once. Releasing the newest first makes the
    // older answer, with two drafts, arrive last; if the last arrival won, the deleted d1 would
    // come back into the list.
    platform.drafts->holdQueueAnswers();
    model->getDraftRows();  // older: sees both drafts
    // The first read must have happened before the state changes, otherwise both loads could see
    // the queue with one draft and the test would prove nothing.
    platform.settleUntil([&] { return platform.drafts->queueReads() == 1; }, "first read");
    platform.drafts->setState({DraftQueueState::stopped, {draft("d2", "r2")}});
    model->getDraftRows();  // newer: sees the deletion
    platform.settleUntil([&] { return platform.drafts->queueReads() == 2; }, "second read");
    platform.drafts->releaseQueueAnswers(/*newestFirst=*/true);
    platform.settle();
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(valueOf(rows()[0], "id"), FreeJSONValue("d2"));
    EXPECT_FALSE(model->isLoading.get());
}

TEST_F(DraftListViewModelTest, AChangeReloadsAndAReleasedModelUnsubscribesOnce) {
    platform.drafts->setState({DraftQueueState::stopped, {}});
    makeModel();
    // No load is asked for here: the row can only appear because the model's listener started a
    // reload.
    platform.drafts->change({DraftQueueState::stopped, {draft("d1", "r1")}},
                            dastrel::DraftQueueItemOperationType::ItemAdded, draft("d1", "r1"));
    platform.settleUntil([&] { return rows().size() == 1; }, "reload on change");
    std::weak_ptr<DraftListViewModel> released = model;
    model.reset();  // the reload's worker may still hold it a moment
    platform.settleUntil([&] { return released.expired(); }, "the model's release");
    EXPECT_EQ(platform.drafts->unsubscribes(), 1);
    const auto reads = platform.drafts->queueReads();
    platform.drafts->change({DraftQueueState::stopped, {}}, dastrel::DraftQueueItemOperationType::ItemDeleted,
                            std::nullopt);
    // Nothing can be waited for when nothing should happen, so a short real pause gives an
    // unwanted reload the time to show up as an extra read.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(platform.drafts->queueReads(), reads);
}

}  // namespace
}  // namespace nolvaren
