/*
 * Exercises the lookup of record names against a scripted data service: choosing fields from a
 * search layout, building the request text, turning the answer into models, and failing when a
 * service is absent. The fixture registers a manager over the scripted service, the executor
 * reaches it through the platform API, and the tests then inspect the recorded requests and log
 * lines. Executors made within one test share cache, logger and registry, so loops that check the
 * log clear it for each case. The last test holds back the object info to show that the adapter
 * call waits for it.
 */
#include "Platform/Foundation/JSON.h"
#include "Quintarel/Classes/Services/RecordNameDastrelExecutor.h"
#include "Quintarel/Classes/Services/RecordNamePrimerError.h"
#include "Quintarel/Tests/WorkerServicesDouble.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>
#include <vector>

namespace quintarel {
namespace {

using platform::foundation::GenericError;
using platform::foundation::JSON;
using platform::foundation::makeError;
using tessaline::LogLevel;

using testing::ScriptedRecordsDataService;
using testsupport::WorkerServicesManager;

// Registered under the manager's identifier to cover a lookup that finds a service of the wrong
// type.
class UnrelatedService : public tessaline::Service {
public:
    void configure(std::shared_ptr<tessaline::PlatformAPI>) override {}
};

// Follows the shape of the adapter's records, with keys Name and Title that carry no type prefix,
// although the requests ask for Contact.Name and Contact.Title.
JSON record(const std::string& id, const std::string& name, const std::string& title) {
    return JSON{{"apiName", "Contact"},
                {"id", id},
                {"systemModstamp", "2024-05-06T07:08:09.123Z"},
                {"fields", {{"Name", {{"value", name}}}, {"Title", {{"value", title}}}}}};
}

// GoogleTest builds a new fixture object for each test, so cache, logger and registry start fresh
// and nothing leaks from one test to the next.
class RecordNameLookupTest : public ::testing::Test {
protected:
    // The provider may be null; one of the missing-service cases depends on that.
    std::shared_ptr<tessaline::PlatformAPI> makeApi(std::shared_ptr<tessaline::ServiceProvider> provider) {
        return std::make_shared<tessaline::PlatformAPI>(
            tessaline::User("005", tessaline::Org("00D", std::nullopt), "u", "U", std::nullopt, std::nullopt), nullptr,
            nullptr, cache, nullptr, nullptr, logger, std::move(provider));
    }

    // An executor whose registry holds a manager over a data service answering `answer`.
    RecordNameDastrelExecutor executorAnswering(dastrel::AdapterResult answer,
                                                std::shared_ptr<PackletInfoDataService> infos = nullptr) {
        // Each call replaces dataService and registers a manager over the new one under the same
        // identifier. Tests that loop rely on the executor finding the latest registration, since
        // they count requests on the latest service and expect exactly one.
        dataService = std::make_shared<ScriptedRecordsDataService>(std::move(answer));
        registry->add(tessaline::ServiceIdentifier("GallowinManager", 1),
                      std::make_shared<WorkerServicesManager>(dataService));
        return RecordNameDastrelExecutor(makeApi(registry), std::move(infos));
    }

    // The type is fixed to Contact even for the test that asks about Account, because the request
    // text checked there lists ids and fields but no type.
    static std::vector<tessaline::Record> records(std::initializer_list<const char*> ids) {
        std::vector<tessaline::Record> list;
        for (const char* id : ids) list.emplace_back(id, "Contact", std::nullopt, std::nullopt);
        return list;
    }

    std::shared_ptr<testsupport::InMemoryCache> cache = std::make_shared<testsupport::InMemoryCache>();
    std::shared_ptr<testsupport::RecordingLogger> logger = std::make_shared<testsupport::RecordingLogger>();
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    // Null until executorAnswering has run, so a test must call that before looking at requests.
    std::shared_ptr<ScriptedRecordsDataService> dataService;
};

hestrand::ObjectLayoutFieldMetadata column(const std::string& field) { return {field, field, std::nullopt, field}; }

// The first column is passed on as it stands, the second gets the type as a prefix unless it
// already names it, and further columns are dropped. Contact with Name and Title gives Name and
// Contact.Title; with three Account columns, Account.Fax is left out.
TEST_F(RecordNameLookupTest, FieldsComeFromTheSearchLayout) {
    struct Case {
        std::optional<ObjectTypeInfo> info;
        std::vector<std::string> fields;
        std::optional<std::pair<std::string, LogLevel>> logged;
    };
    const auto info = [](const std::string& apiName, std::optional<hestrand::ObjectLayoutInfo> layout) {
        return ObjectTypeInfo{apiName, "", "", "", std::move(layout), false};
    };
    // Without any info there are no fields and an error is logged; a missing layout or one without
    // columns falls back to the type's Name field with a warning. The last rows pin the prefix
    // rule: ContactX is not taken for Contact, so Contact.ContactX.Title results, whereas
    // .Contact.Title counts as already prefixed and stays unchanged.
    const std::vector<Case> cases = {
        {std::nullopt, {}, {{"Missing ObjectLayoutInfo data and objInfo", LogLevel::error}}},
        {info("Account", std::nullopt),
         {"Account.Name"},
         {{"Missing ObjectLayoutInfo data for Account. Returning Name field only", LogLevel::warning}}},
        {info("Contact", hestrand::ObjectLayoutInfo{"Contact", {}}),
         {"Contact.Name"},
         {{"Missing ObjectTypeInfo data for Contact. Returning default.", LogLevel::warning}}},
        {info("Account", hestrand::ObjectLayoutInfo{"Account", {column("Account.Name"), column("Owner.Alias")}}),
         {"Account.Name", "Account.Owner.Alias"},
         std::nullopt},
        {info("Account",
              hestrand::ObjectLayoutInfo{"Account",
                                         {column("Account.Name"), column("Account.Phone"), column("Account.Fax")}}),
         {"Account.Name", "Account.Phone"},
         std::nullopt},
        {info("Contact", hestrand::ObjectLayoutInfo{"Contact", {column("Name"), column("Title")}}),
         {"Name", "Contact.Title"},
         std::nullopt},
        {info("Contact", hestrand::ObjectLayoutInfo{"Contact", {column("Name")}}), {"Name"}, std::nullopt},
        {info("Contact", hestrand::ObjectLayoutInfo{"Contact", {column("Name"), column("ContactX.Title")}}),
         {"Name", "Contact.ContactX.Title"},
         std::nullopt},
        {info("Contact", hestrand::ObjectLayoutInfo{"Contact", {column("Name"), column(".Contact.Title")}}),
         {"Name", ".Contact.Title"},
         std::nullopt},
    };
    // No info store is needed, since getFieldNames receives the info directly.
    const RecordNameDastrelExecutor executor(makeApi(registry), nullptr);
    for (const auto& c : cases) {
        logger->clear();
        EXPECT_EQ(executor.getFieldNames(c.info), c.fields);
        if (c.logged) {
            // ASSERT ends the test here on a mismatch, so the next line cannot index into an empty
            // list.
            ASSERT_EQ(logger->lines().size(), 1u);
            EXPECT_EQ(logger->lines()[0], *c.logged);
        } else {
            EXPECT_TRUE(logger->lines().empty());
        }
    }
}

TEST_F(RecordNameLookupTest, ConfigurationListsTheIdsInOrderInOneEntry) {
    const auto text =
        RecordNameDastrelExecutor::getRecordsRequestConfiguration("Account", records({"a1", "b2"}), {"Account.Name"});
    // The text is laid out over several lines, so the content is compared after parsing and does
    // not depend on the spacing.
    EXPECT_NE(text.find('\n'), std::string::npos);
    EXPECT_EQ(JSON::parse(text),
              JSON::parse(R"({"records":[{"recordIds":["a1","b2"],"optionalFields":["Account.Name"]}]})"));
    // The byte 0xff is not valid UTF-8 and cannot be written as JSON text. The method then returns
    // an empty string instead of letting an exception out.
    EXPECT_EQ(RecordNameDastrelExecutor::getRecordsRequestConfiguration("Account", records({"a1"}), {"\xff"}), "");
}

// Two kinds of bad element are treated differently. One without a result object is skipped, but a
// result object that cannot be parsed fails the whole lookup, and the records read before it are
// not delivered.
TEST_F(RecordNameLookupTest, AnswersAreReadInOrderUntilARecordCannotBeRead) {
    using Kind = RecordNamePrimerError::Kind;
    JSON withoutApiName = record("b2", "B", "b");
    withoutApiName.erase("apiName");
    struct Case {
        const char* name;
        dastrel::AdapterResult answer;
        std::optional<std::vector<std::string>> names;
        std::optional<Kind> error;
        const char* errorLog;
    };
    // A row with names expects success, even when the list is empty; nullopt expects failure. In
    // failure rows an empty error kind means that the error is not a RecordNamePrimerError, as
    // when the adapter's own error is reported.
    const std::vector<Case> cases = {
        {"empty results", dastrel::AdapterResult::success(JSON{{"results", JSON::array()}}), {{}}, {}, nullptr},
        {"no results", dastrel::AdapterResult::success(JSON::object()), {{}}, {}, nullptr},
        {"results not a list", dastrel::AdapterResult::success(JSON{{"results", "x"}}), {{}}, {}, nullptr},
        {"skips elements without a result object",
         dastrel::AdapterResult::success(
             JSON{{"results",
                   {1, {{"error", "gone"}}, {{"result", "x"}}, {{"result", record("a1", "A &amp; Co", "CEO")}}}}}),
         {{"a1:A & Co:CEO"}},
         {},
         nullptr},
        {"stops at an unreadable record",
         dastrel::AdapterResult::success(JSON{{"results",
                                               {{{"result", record("a1", "A", "a")}},
                                                {{"result", withoutApiName}},
                                                {{"result", record("c3", "C", "c")}}}}}),
         std::nullopt, Kind::noDastrelMetadata, "failed in JSONSerialization of data!"},
        {"adapter failure",
         dastrel::AdapterResult::failure(makeError(GenericError("offline"))),
         std::nullopt,
         {},
         "Priming failed to execute dastrel record fetch, error offline"},
    };
    for (const auto& c : cases) {
        logger->clear();
        const auto executor = executorAnswering(c.answer);
        int calls = 0;
        std::optional<platform::foundation::Result<std::vector<DastrelRecordModel>>> got;
        executor.getRecordNames("Contact", records({"a1", "b2", "c3"}), {"Contact.Name", "Contact.Title"},
                                [&](auto result) {
                                    ++calls;
                                    got = std::move(result);
                                });
        // The scripted service answers within the call, so the count can be checked at once. It
        // must be exactly one before got is dereferenced below.
        ASSERT_EQ(calls, 1) << c.name;
        ASSERT_EQ(dataService->requests.size(), 1u) << c.name;
        EXPECT_EQ(dataService->requests[0].adapterId, "getRecords");
        EXPECT_EQ(dataService->requests[0].context, dastrel::AdapterRequestContext{}) << c.name;
        EXPECT_TRUE(logger->contains("Priming executeAdapter getRecords called for {", LogLevel::debug));
        if (c.names) {
            ASSERT_TRUE(got->isSuccess()) << c.name;
            std::vector<std::string> names;
            for (const auto& model : got->value()) {
                names.push_back(model.id + ":" + model.fields.name.value + ":" + model.fields.subTitle.value);
            }
            EXPECT_EQ(names, *c.names) << c.name;
            // Success rows stop here; the checks below need a failure and a log text, which those
            // rows leave null.
            continue;
        }
        ASSERT_TRUE(got->isFailure()) << c.name;
        EXPECT_TRUE(logger->contains(c.errorLog, LogLevel::error)) << c.name;
        // The cast gives null for an error of another type, which becomes nullopt and so matches
        // the empty kind of the adapter failure row.
        const auto* lookupError = dynamic_cast<const RecordNamePrimerError*>(got->error().get());
        EXPECT_EQ(lookupError ? std::optional<Kind>(lookupError->kind()) : std::nullopt, c.error) << c.name;
    }
}

TEST_F(RecordNameLookupTest, MissingServicesFailAtOnceWithoutAnAdapterCall) {
    struct Case {
        const char* name;
        std::shared_ptr<tessaline::ServiceProvider> provider;
        const char* log;
    };
    // This registry passes the manager lookup and fails one step later, at the data service the
    // manager does not have, hence its different log line.
    auto noDataService = std::make_shared<testsupport::ServiceRegistry>();
    noDataService->add(tessaline::ServiceIdentifier("GallowinManager", 1),
                       std::make_shared<WorkerServicesManager>(nullptr));
    auto wrongKind = std::make_shared<testsupport::ServiceRegistry>();
    wrongKind->add(tessaline::ServiceIdentifier("GallowinManager", 1), std::make_shared<UnrelatedService>());
    // Version 2 does not satisfy a lookup for version 1, so this ends like an empty registry.
    auto otherVersion = std::make_shared<testsupport::ServiceRegistry>();
    otherVersion->add(tessaline::ServiceIdentifier("GallowinManager", 2),
                      std::make_shared<WorkerServicesManager>(nullptr));
    const std::vector<Case> cases = {
        {"no provider", nullptr, "No GallowinRequesting available"},
        {"nothing registered", std::make_shared<testsupport::ServiceRegistry>(), "No GallowinRequesting available"},
        {"another kind of service", wrongKind, "No GallowinRequesting available"},
        {"another version", otherVersion, "No GallowinRequesting available"},
        {"no data service", noDataService, "No DataServiceProtocol from Dastrel"},
    };
    for (const auto& c : cases) {
        logger->clear();
        const RecordNameDastrelExecutor executor(makeApi(c.provider), nullptr);
        int calls = 0;
        // An ASSERT inside this lambda leaves only the lambda, so the call count and the log are
        // still checked afterwards.
        executor.getRecordNames("Contact", records({"a1"}), {}, [&](auto result) {
            ++calls;
            ASSERT_TRUE(result.isFailure());
            const auto* error = dynamic_cast<const RecordNamePrimerError*>(result.error().get());
            ASSERT_TRUE(error) << c.name;
            EXPECT_EQ(error->kind(), RecordNamePrimerError::Kind::noDastrelService);
        });
        EXPECT_EQ(calls, 1) << c.name;
        // Comparing the complete list of messages also shows that the debug line written for an
        // adapter call is absent.
        EXPECT_EQ(logger->messages(), std::vector<std::string>{c.log}) << c.name;
    }
}

TEST_F(RecordNameLookupTest, ChunkLookupTakesFieldsFromTheObjectInfoStore) {
    const JSON answer{{"results", {{{"result", record("a1", "Ada", "CTO")}}}}};
    const ObjectTypeInfo contact{
        "Contact", "", "", "", hestrand::ObjectLayoutInfo{"Contact", {column("Contact.Name"), column("Title")}}, false};
    // Seeded before the store is made. The store's fetch function answers nullopt, so the field
    // names expected below can come only from this cached text.
    cache->seed(PackletInfoDataService::kObjectTypeInfoCacheKey,
                platform::foundation::Data(JSON{{"Contact", contact}}.dump()));
    const auto infos =
        PackletInfoDataService::make(makeApi(registry), [](const auto&, auto done) { done(std::nullopt); });
    struct Case {
        std::shared_ptr<PackletInfoDataService> infos;
        JSON optionalFields;
        std::string name;
    } cases[] = {
        {infos, {"Contact.Name", "Contact.Title"}, "Ada:CTO"},
        {nullptr, JSON::array(), ":"},
    };
    // With the store, the columns Contact.Name and Title become Contact.Name and Contact.Title,
    // and the model reads Ada and CTO. Without it no fields are requested and none are read, so
    // both texts are empty and the joined name is ":", although the answer still holds the values.
    for (const auto& c : cases) {
        const auto executor = executorAnswering(dastrel::AdapterResult::success(answer), c.infos);
        // The outer optional tells whether the callback ran, the inner one whether the lookup
        // succeeded.
        std::optional<std::optional<std::vector<DastrelRecordModel>>> got;
        executor.getRecordNames("Contact", records({"a1"}), [&](auto names) { got = std::move(names); });
        ASSERT_TRUE(got && *got);
        ASSERT_EQ((*got)->size(), 1u);
        EXPECT_EQ((**got)[0].fields.name.value + ":" + (**got)[0].fields.subTitle.value, c.name);
        EXPECT_EQ(JSON::parse(dataService->requests.at(0).config)["records"][0]["optionalFields"], c.optionalFields);
    }

    // This form of the lookup hands its caller no error: a failed adapter call arrives as nullopt,
    // again in exactly one callback.
    const auto failing = executorAnswering(dastrel::AdapterResult::failure(makeError(GenericError("x"))), infos);
    int calls = 0;
    failing.getRecordNames("Contact", records({"a1"}), [&](auto names) {
        ++calls;
        EXPECT_FALSE(names);
    });
    EXPECT_EQ(calls, 1);
}

TEST_F(RecordNameLookupTest, ChunkLookupWaitsForTheTypesInfoWhileALoadPassFetchesIt) {
    const ObjectTypeInfo contact{
        "Contact", "", "", "", hestrand::ObjectLayoutInfo{"Contact", {column("Contact.Name"), column("Title")}}, false};
    // The metadata service answers only when the test lets it, as it does late on a busy machine.
    std::promise<std::function<void(std::optional<ObjectTypeInfo>)>> infoRequest;
    // Keeps the answer callback instead of calling it, which leaves the fetch open until the test
    // completes it. A promise accepts one value, so a second fetch for the type would throw.
    const auto infos = PackletInfoDataService::make(makeApi(registry), [&infoRequest](const auto&, auto answer) {
        infoRequest.set_value(std::move(answer));
    });
    std::promise<void> passEnded;
    // The pass has to start before the lookup, so that the lookup meets a fetch already under way.
    infos->createObjectInfoMap(std::vector<std::string>{"Contact"}, [&passEnded] { passEnded.set_value(); });
    const JSON answer{{"results", {{{"result", record("a1", "Ada", "CTO")}}}}};
    const auto executor = executorAnswering(dastrel::AdapterResult::success(answer), infos);
    std::promise<std::optional<std::vector<DastrelRecordModel>>> names;
    executor.getRecordNames("Contact", records({"a1"}), [&names](auto got) { names.set_value(std::move(got)); });

    // getRecordNames has returned without sending anything. Asking now would mean asking without
    // the field names that the layout supplies.
    EXPECT_TRUE(dataService->requests.empty()) << "asked before the type's search layout was known";
    // Waits until the pass has really asked for the info, then answers with the Contact layout
    // from this thread.
    infoRequest.get_future().get()(contact);
    const auto got = names.get_future().get();
    // The callbacks hold the promises by reference, so the test must not return before the pass
    // has ended.
    passEnded.get_future().wait();
    ASSERT_TRUE(got);
    ASSERT_EQ(got->size(), 1u);
    EXPECT_EQ((*got)[0].fields.name.value + ":" + (*got)[0].fields.subTitle.value, "Ada:CTO");
    // One request in total, carrying both layout fields: the lookup was delayed, not sent early
    // and repeated.
    ASSERT_EQ(dataService->requests.size(), 1u);
    EXPECT_EQ(JSON::parse(dataService->requests[0].config)["records"][0]["optionalFields"],
              (JSON{"Contact.Name", "Contact.Title"}));
}

}  // namespace
}  // namespace quintarel
