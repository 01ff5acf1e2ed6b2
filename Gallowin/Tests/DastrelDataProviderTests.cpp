// The record data provider over a scripted data service: the three adapter configurations, the request
// context (cache policies and observability context), conversion of the answers, its failures, and how
// it finds the runtime service manager.
#include "Dastrel/Sources/Core/AdapterAnswerProviding.h"
#include "Dastrel/Sources/Core/DataServiceProtocol.h"
#include "Gallowin/Domain/Service/DastrelDataProvider.h"
#include "TestSupport/WorkerServicesManager.h"
#include "Gallowin/Domain/Service/DastrelDataProviderServiceError.h"
#include "Gallowin/Domain/Service/GraphQLNameError.h"
#include "Kestrimo/UVM/FreeJSONCoding.h"
#include "Platform/Foundation/JSON.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"

#include <gtest/gtest.h>

namespace gallowin {
namespace {

using platform::foundation::JSON;
using ravensel::RavenselCachePolicy;

// Answers every adapter call at once with `answer` and records it.
class ScriptedDataService : public dastrel::DataServiceProtocol {
public:
    // Holds copies of the arguments, so a test can look at them after the operation has returned.
    // The context stays optional, which keeps "no context passed" apart from a context with no
    // entries.
    struct Call {
        std::string adapterId;
        std::string config;
        std::optional<dastrel::AdapterRequestContext> context;
    };

    // The callback runs before this returns, so a completion that the provider runs directly from
    // it has finished by the time the operation returns. The tests rely on this and read outcomes
    // straight away, without waiting.
    void invokeAdapter(const std::string& adapterId, const std::string& config,
                       const std::optional<dastrel::AdapterRequestContext>& context,
                       dastrel::AdapterCallback callback) override {
        calls.push_back({adapterId, config, context});
        callback(answer);
    }
    // The overrides with empty bodies neither record the call nor run the callback. If an
    // operation went through one of them, the tests would see no entry in `calls` and a completion
    // count of 0.
    void invokeAdapterWithMetadata(const std::string&, const std::string&, const dastrel::Metadata&,
                                   dastrel::AdapterCallback) override {}
    void invokeAdapterWithDraftToReplace(const std::string&, const std::string&, const std::string&,
                                         dastrel::AdapterCallback) override {}
    std::function<void()> subscribeToAdapter(const std::string&, const std::string&,
                                             const std::optional<dastrel::AdapterRequestContext>&,
                                             dastrel::AdapterCallback) override {
        // A callable that does nothing is returned, not an empty std::function, because calling an
        // empty one throws std::bad_function_call.
        return [] {};
    }
    void setUiApiRecordTTL(int, std::function<void()>) override {}
    void setMetadataTTL(int, std::function<void()>) override {}
    void createContentDocumentAndVersion(const dastrel::CreateContentDocumentAndVersionConfig&,
                                         const std::optional<dastrel::Metadata>&, dastrel::AdapterCallback) override {}
    void createContentVersion(const dastrel::CreateContentVersionConfig&, const std::optional<dastrel::Metadata>&,
                              dastrel::AdapterCallback) override {}
    std::function<void()> executeAdapter(const std::string&, const std::string&,
                                         const std::optional<dastrel::AdapterRequestContext>&,
                                         ExecuteCallback) override {
        return [] {};
    }

    std::vector<Call> calls;
    // Shared by every call until a test replaces it. The tests that check only what was sent leave
    // it at this empty object and ignore how the operation ends.
    dastrel::AdapterResult answer = dastrel::AdapterResult::success(JSON::object());
};

// Knows exactly one transaction name. Any other name gets null, and the request is then expected
// to leave out "observabilityContext" altogether.
class ContextsByTransaction : public skelmira::O11yChildContextProvider {
public:
    std::shared_ptr<const outside::observability::InstrumentationContext> context(const std::string& name) override {
        if (name != "page-load") return nullptr;
        // The values are distinct so that a mix-up shows: the request test expects "root-1" under
        // "rootId", "parent-2" under "traceId" and true under "isRootActivitySampled".
        return std::make_shared<outside::observability::InstrumentationContext>(
            outside::observability::InstrumentationContext{"root-1", "parent-2", true});
    }
};

// The outcome of one operation: how often it completed and its last result's value or error text.
struct CallOutcome {
    // Counts successes and failures alike. Nothing resets it, so an outcome used for two
    // operations must end at 2.
    int calls = 0;
    // Set by a failure and not cleared by a later success, so it is empty only if no operation
    // recorded here has failed.
    std::optional<std::string> error;
};

// Builds a completion that writes into the caller's variables. It captures both by reference, so
// `outcome` and `value` must outlive the operation; locals are enough here because the scripted
// services answer during the call.
template <class T>
ravensel::DataProvider::Completion<T> recordInto(CallOutcome& outcome, std::optional<T>& value) {
    return [&outcome, &value](platform::foundation::Result<T> result) {
        ++outcome.calls;
        if (result.isSuccess()) {
            // Replaces the value of an earlier success. A failure leaves `value` alone, so after a
            // success followed by a failure it still holds the first result, and the tests check
            // the count and the error text for the second operation.
            value.emplace(result.value());
        } else {
            outcome.error = result.error()->description();
        }
    };
}

// A provider already configured with a manager that hands out the scripted service. The members
// are initialised before the constructor body runs, so `provider` and `dataService` exist when the
// body connects them.
struct ProviderFixture {
    ProviderFixture() {
        provider->configureWithService(std::make_shared<testsupport::WorkerServicesManager>(dataService));
    }

    std::shared_ptr<ScriptedDataService> dataService = std::make_shared<ScriptedDataService>();
    // Must stay declared before `provider`, whose initialiser reads it. This is the fixture's own
    // owning pointer, and one test resets it to make the context source go away.
    std::shared_ptr<ContextsByTransaction> contexts = std::make_shared<ContextsByTransaction>();
    std::shared_ptr<DastrelDataProvider> provider = std::make_shared<DastrelDataProvider>(contexts);
};

// The answer wraps each field as {"value": ...} under its bare name. The provider is expected to
// turn this one into the single entry "Contact.Name" with the plain value "Ann".
const std::string kRecordAnswer = R"({"apiName":"Contact","id":"003A","fields":{"Name":{"value":"Ann"}}})";
// A complete object description. The "color" inside "themeInfo" is what the converted object
// returns from theme().iconColor(), and an answer without "themeInfo" is expected to fail.
const std::string kObjectInfoAnswer =
    R"({"apiName":"Contact","label":"Contact","labelPlural":"Contacts","themeInfo":{"color":"A094ED","iconUrl":"https://x/c.png"}})";

// Compares the configuration as exact text, so key order, spacing and escaping all count. A change
// in how the provider writes its JSON or its GraphQL fails here even if the meaning stays the
// same.
TEST(DastrelDataProviderTest, AdapterConfigurations) {
    struct Case {
        std::string name;
        std::function<void(DastrelDataProvider&)> call;
        std::string adapterId;
        std::string config;
    };
    // The generic parameter lets one lambda serve as the completion for records, object
    // descriptions and query answers.
    const auto ignore = [](auto) {};
    // Field names are qualified with the object name, so "Name" of "Contact" is sent as
    // "Contact.Name", while an empty list is still sent as []. Quotes and backslashes are escaped:
    // the id 003"A becomes 003\"A, and c\d inside the query becomes c\\d. The query built from
    // QueryData is expected with its odd spacing and trailing comma, and the 3 passed in does not
    // show up in it: the text asks for first: 200.
    const Case cases[] = {
        {"record",
         [&](auto& p) {
             p.record("Contact", "003\"A", {"Name", "Phone"}, std::nullopt, ignore);
         },
         "getRecord", R"({"recordId":"003\"A","fields":["Contact.Name","Contact.Phone"]})"},
        {"record without fields", [&](auto& p) { p.record("Contact", "003A", {}, std::nullopt, ignore); }, "getRecord",
         R"({"recordId":"003A","fields":[]})"},
        {"object info", [&](auto& p) { p.objectInfo("Contact", std::nullopt, ignore); }, "getObjectInfo",
         R"({"objectApiName":"Contact"})"},
        {"GraphQL text", [&](auto& p) { p.query(R"(query { a(b: "c\d") })", std::nullopt, ignore); }, "graphql",
         R"({"query":"query { a(b: \"c\\d\") }","variables":{}})"},
        {"query data",
         [&](auto& p) {
             p.query(ravensel::QueryData{"Account", {}, 3, std::nullopt, std::nullopt},
                     RavenselCachePolicy::cacheAndNetwork, std::nullopt, ignore);
         },
         "graphql",
         R"({"query":"query { uiapi { query { Account(first: 200, where: {IsDeleted: {eq: false}}, ) @category(name: \"recordQuery\") { edges { node { Id  }}}}}}","variables":{}})"},
    };
    for (const auto& c : cases) {
        // A new fixture for each case keeps `calls` empty at the start, so entry 0 belongs to the
        // case being checked.
        ProviderFixture fixture;
        c.call(*fixture.provider);
        // An ASSERT rather than an EXPECT, because the next lines index entry 0, which must not
        // happen on an empty vector. A failure here ends the whole test, so the remaining cases do
        // not run.
        ASSERT_EQ(fixture.dataService->calls.size(), 1u) << c.name;
        EXPECT_EQ(fixture.dataService->calls[0].adapterId, c.adapterId) << c.name;
        EXPECT_EQ(fixture.dataService->calls[0].config, c.config) << c.name;
    }
}

TEST(DastrelDataProviderTest, RequestContextCarriesThePolicyAndTheTransactionsContext) {
    // Expected both for cacheAndNetwork and when no policy is given. The duration is the largest
    // signed 64-bit integer, so it has to pass through as an integer; a double cannot hold it
    // exactly.
    const JSON staleWhileRevalidate =
        JSON::parse(R"({"type":"stale-while-revalidate","staleDurationSeconds":9223372036854775807})");
    const JSON traced = JSON::parse(R"({"rootId":"root-1","isRootActivitySampled":true,"traceId":"parent-2"})");
    struct Case {
        std::string name;
        std::function<void(DastrelDataProvider&)> call;
        JSON expected;
    };
    const auto ignore = [](auto) {};
    // The cases cover a known transaction name, an unknown one and none at all. The last two must
    // leave out the "observabilityContext" key, not send it as null, since the whole context is
    // compared.
    const Case cases[] = {
        {"record, cache and network",
         [&](auto& p) { p.record("A", "1", {}, RavenselCachePolicy::cacheAndNetwork, "page-load", ignore); },
         {{"cachePolicy", staleWhileRevalidate}, {"observabilityContext", traced}}},
        {"record, default policy",
         [&](auto& p) { p.record("A", "1", {}, std::nullopt, ignore); },
         {{"cachePolicy", staleWhileRevalidate}}},
        {"object info, network only",
         [&](auto& p) { p.objectInfo("A", RavenselCachePolicy::networkOnly, "unknown", ignore); },
         {{"cachePolicy", {{"type", "no-cache"}}}}},
        {"query, cache only",
         [&](auto& p) { p.query("query {}", RavenselCachePolicy::cacheOnly, "page-load", ignore); },
         {{"cachePolicy", {{"type", "only-if-cached"}}}, {"observabilityContext", traced}}},
        {"query, default policy",
         [&](auto& p) { p.query("query {}", std::nullopt, ignore); },
         {{"cachePolicy", staleWhileRevalidate}}},
    };
    for (const auto& c : cases) {
        ProviderFixture fixture;
        c.call(*fixture.provider);
        ASSERT_EQ(fixture.dataService->calls.size(), 1u) << c.name;
        // Checked before the optional is dereferenced on the next line.
        ASSERT_TRUE(fixture.dataService->calls[0].context) << c.name;
        EXPECT_EQ(JSON(*fixture.dataService->calls[0].context), c.expected) << c.name;
    }

    ProviderFixture fixture;
    // Drops the only owning pointer the test has. The provider must not keep the object alive
    // itself: if it did, "page-load" would still resolve and "observabilityContext" would appear
    // in the request.
    fixture.contexts.reset();
    fixture.provider->record("A", "1", {}, RavenselCachePolicy::cacheOnly, "page-load", ignore);
    // Uses at(0), so a request that was never sent fails the test with an exception and not with
    // an out-of-range read.
    EXPECT_EQ(JSON(*fixture.dataService->calls.at(0).context), (JSON{{"cachePolicy", {{"type", "only-if-cached"}}}}))
        << "a child-context provider that is gone gives no context";
}

TEST(DastrelDataProviderTest, AnswersConvertOrFailWithTheAdapterError) {
    // The error is compared by its description because CallOutcome keeps only the text.
    const auto adapterError =
        DastrelDataProviderServiceError(DastrelDataProviderServiceError::Kind::DastrelDataProviderAdapterError)
            .description();
    {
        ProviderFixture fixture;
        CallOutcome outcome;
        std::optional<ravensel::RecordRepresentation> record;
        fixture.dataService->answer = dastrel::AdapterResult::success(JSON::parse(kRecordAnswer));
        fixture.provider->record("Contact", "003A", {"Name"}, std::nullopt, recordInto(outcome, record));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->recordId(), "003A");
        // The whole object is compared, so a leftover bare "Name" key or an unexpected extra field
        // would also fail.
        EXPECT_EQ(record->fields(), (kestrimo::FreeJSONObject{{"Contact.Name", "Ann"}}));

        // The adapter itself reports success here, but the answer has neither "id" nor "fields".
        // The operation must then fail with the adapter error, not deliver a partly filled record.
        fixture.dataService->answer = dastrel::AdapterResult::success(JSON::parse(R"({"apiName":"Contact"})"));
        fixture.provider->record("Contact", "003A", {"Name"}, std::nullopt, recordInto(outcome, record));
        EXPECT_EQ(outcome.calls, 2);
        EXPECT_EQ(outcome.error, adapterError);
    }
    {
        ProviderFixture fixture;
        CallOutcome outcome;
        std::optional<ravensel::ObjectRepresentation> info;
        fixture.dataService->answer = dastrel::AdapterResult::success(JSON::parse(kObjectInfoAnswer));
        fixture.provider->objectInfo("Contact", std::nullopt, recordInto(outcome, info));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->labelPlural(), "Contacts");
        EXPECT_EQ(info->theme().iconColor(), "A094ED");

        // Has every label but no "themeInfo", which is enough for the conversion to fail.
        fixture.dataService->answer =
            dastrel::AdapterResult::success(JSON::parse(R"({"apiName":"Contact","label":"C","labelPlural":"Cs"})"));
        fixture.provider->objectInfo("Contact", std::nullopt, recordInto(outcome, info));
        EXPECT_EQ(outcome.calls, 2);
        EXPECT_EQ(outcome.error, adapterError);
    }
    {
        // Query answers are not converted to a fixed type. The expected value is the same JSON
        // decoded with FreeJSONCoding, so the test pins that the provider hands over the complete
        // decoded object.
        ProviderFixture fixture;
        CallOutcome outcome;
        std::optional<kestrimo::FreeJSONObject> answer;
        fixture.dataService->answer = dastrel::AdapterResult::success(
            JSON::parse(R"({"uiapi":{"query":{"A":{"edges":[{"node":{"Id":"1"}}]}}}})"));
        fixture.provider->query("query {}", std::nullopt, recordInto(outcome, answer));
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, kestrimo::FreeJSONCoding::decodeObject(fixture.dataService->answer.value()));
    }
}

// A data service that hands invoke answers over unmapped, as the worker's does: the library's text.
class TextAnsweringDataService : public ScriptedDataService, public dastrel::AdapterAnswerProviding {
public:
    // Records the call like invokeAdapter does, but answers with `answerText`. The inherited
    // `answer` keeps its default empty object, so a provider that went through invokeAdapter would
    // deliver an empty result and fail the cases that hold data or expect an error.
    void invokeAdapterForAnswer(const std::string& adapterId, const std::string& config,
                                const std::optional<dastrel::AdapterRequestContext>& context,
                                dastrel::AdapterAnswerCallback callback) override {
        calls.push_back({adapterId, config, context});
        callback(dastrel::AdapterAnswer::text(answerText));
    }

    // Empty stands for an adapter that gives no answer text at all, which is a separate case from
    // an empty or malformed text.
    std::optional<std::string> answerText;
};

// A query answer read straight from the library's text is what mapping the parsed answer and decoding
// its "data" object gives, for every value kind, failures and fallbacks included.
TEST(DastrelDataProviderTest, QueryAnswerTextReadsAsTheMappedAnswer) {
    // Covers the places where two readers could disagree: integers at the limits of unsigned and
    // signed 64 bits, -0 beside -0.0, 7.0 beside 7, repeated keys both inside "data" and for
    // "data" itself, keys out of alphabetical order, a surrogate pair and a lone surrogate. The
    // case with the byte 0xFF, which is never valid in UTF-8, is an ordinary literal because a raw
    // string would keep \xFF as four characters.
    const std::optional<std::string> cases[] = {
        R"({"data":{"uiapi":{"query":{"Account":{"edges":[{"node":{"Id":"001","Name":{"value":"A \"b\""}}}]}}}}})",
        R"({"data":{"big":18446744073709551615,"min":-9223372036854775808,"z":-0,"zf":-0.0,"f":7.0,"h":0.1,
            "list":[-0,7,null,{"n":null}],"n":null,"u":"caf\u00e9 \ud83d\ude00","order":{"b":1,"a":2,"C":3}}})",
        R"({"data":{"k":1,"k":2},"data":{"k":3}})",
        R"({"data":{"k":1},"data":null})",
        R"({"data":{}})",
        R"({"data":null,"error":"Record not cached"})",
        R"({"data":[1],"errors":[{"message":"bad"}]})",
        R"({"error":{"errorType":"networkAdapterError","message":"offline"}})",
        R"({"error":null})",
        R"({})",
        R"([{"data":{}}])",
        R"({"data":{"lone":"\ud800"}})",
        "{\"data\":{\"bad\":\"\xFF\"}}",
        "not json",
        std::nullopt,
    };
    for (const auto& text : cases) {
        // The cases have no names, so the text itself labels any failure below.
        SCOPED_TRACE(text.value_or("(no answer)"));
        auto dataService = std::make_shared<TextAnsweringDataService>();
        dataService->answerText = text;
        auto provider = std::make_shared<DastrelDataProvider>();
        provider->configureWithService(std::make_shared<testsupport::WorkerServicesManager>(dataService));
        CallOutcome outcome;
        std::optional<kestrimo::FreeJSONObject> answer;
        provider->query("query {}", std::nullopt, recordInto(outcome, answer));

        // The reference result: the same text goes through the library's own mapping, and the
        // branches below follow what that gives. No expected values are written out, so a new case
        // needs only its text.
        auto mapped = dastrel::AdapterAnswer::text(text).result();
        // Holds for every case, including malformed text and no text: the completion runs exactly
        // once.
        ASSERT_EQ(outcome.calls, 1);
        if (mapped.isFailure()) {
            // Both ways must report the same error text, not merely both fail.
            EXPECT_EQ(outcome.error, mapped.error()->description());
        } else if (!mapped.value().is_object()) {
            // Mapping can succeed with something other than an object, such as the array in
            // {"data":[1], ...}. A query result has to be an object, so the provider must fail,
            // but the wording of the error is left open.
            EXPECT_TRUE(outcome.error);
        } else {
            ASSERT_TRUE(answer);
            const auto expected = kestrimo::FreeJSONCoding::decodeObject(mapped.value());
            EXPECT_EQ(*answer, expected);
            // Compares the written form as well, because equality can hide differences: as
            // doubles, -0.0 and 0.0 are equal, yet they can be written differently.
            EXPECT_EQ(kestrimo::FreeJSONCoding::encodeObject(*answer, {}).dump(),
                      kestrimo::FreeJSONCoding::encodeObject(expected, {}).dump());
        }
    }
}

TEST(DastrelDataProviderTest, FailuresCompleteOnceAndSendNothingBeforeTheService) {
    const auto missing =
        DastrelDataProviderServiceError(DastrelDataProviderServiceError::Kind::DastrelServiceMissingError)
            .description();
    // Its text differs from the provider's own errors, so finding it in the outcome shows that the
    // service's error came through without being replaced.
    const auto adapterFailure =
        platform::foundation::makeError(platform::foundation::GenericError("executeAdapter error - HTTP 500"));
    // `arrange` changes a fixture that is already configured and working. `sent` is the number of
    // requests for one operation, so the check multiplies it by the three operations run in each
    // case.
    struct Case {
        std::string name;
        std::function<void(ProviderFixture&)> arrange;
        std::optional<std::string> error;
        std::size_t sent;
    };
    // The first case takes the service away by configuring with null after the fixture has set a
    // working one, so the old manager must not remain in use. The second has a manager that holds
    // no data service. Both must give the same missing-service error and send nothing.
    const Case cases[] = {
        {"never configured", [](auto& f) { f.provider->configureWithService(nullptr); }, missing, 0},
        {"manager without a data service",
         [](auto& f) {
             f.provider->configureWithService(std::make_shared<testsupport::WorkerServicesManager>(nullptr));
         },
         missing, 0},
        {"adapter failure passed on",
         [&](auto& f) { f.dataService->answer = dastrel::AdapterResult::failure(adapterFailure); },
         adapterFailure->description(), 1},
    };
    for (const auto& c : cases) {
        ProviderFixture fixture;
        c.arrange(fixture);
        // Each operation has its own outcome, so a completion that runs twice cannot make up for
        // one that never runs.
        CallOutcome recordOutcome, infoOutcome, queryOutcome;
        std::optional<ravensel::RecordRepresentation> record;
        std::optional<ravensel::ObjectRepresentation> info;
        std::optional<kestrimo::FreeJSONObject> answer;
        fixture.provider->record("A", "1", {}, std::nullopt, recordInto(recordOutcome, record));
        fixture.provider->objectInfo("A", std::nullopt, recordInto(infoOutcome, info));
        fixture.provider->query(ravensel::QueryData{"A", {}, 1, std::nullopt, std::nullopt},
                                RavenselCachePolicy::cacheOnly, std::nullopt, recordInto(queryOutcome, answer));
        for (const auto* outcome : {&recordOutcome, &infoOutcome, &queryOutcome}) {
            EXPECT_EQ(outcome->calls, 1) << c.name;
            EXPECT_EQ(outcome->error, c.error) << c.name;
        }
        // 0 requests when the service is missing and 3 when it answers with a failure.
        // `dataService` still exists in the missing cases, so a request sent through an old
        // reference would be counted.
        EXPECT_EQ(fixture.dataService->calls.size(), 3 * c.sent) << c.name;
    }

    ProviderFixture fixture;
    CallOutcome outcome;
    std::optional<kestrimo::FreeJSONObject> answer;
    // The key in the last member contains a quote, a parenthesis and a brace, which would end a
    // string and open a selection if copied into the query text. The operation must fail with the
    // error naming that key, and the service is configured here, so the empty call list comes from
    // the refusal alone.
    fixture.provider->query(
        ravensel::QueryData{
            "A", {{"Name", "StringValue"}}, 1, std::nullopt, kestrimo::FreeJSONObject{{"Name\") { x", "y"}}},
        RavenselCachePolicy::cacheOnly, std::nullopt, recordInto(outcome, answer));
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.error, GraphQLNameError("Name\") { x").description());
    EXPECT_TRUE(fixture.dataService->calls.empty()) << "a refused name sends nothing";
}

// Checks the lookup made by configure(), which goes through the platform's service provider,
// unlike configureWithService(), which is handed the manager directly.
TEST(DastrelDataProviderTest, ConfigureFindsTheRuntimeServiceManagerOnly) {
    auto dataService = std::make_shared<ScriptedDataService>();
    struct Case {
        std::string name;
        std::function<void(testsupport::ServiceRegistry&)> fill;
        bool withRegistry;
        bool configured;
    };
    // A service is registered under a name and a version, and both must match: version 2 is not
    // accepted for version 1. The third case registers an object under the right identifier that
    // is not a service manager, so the lookup must also check the type of what it finds.
    const Case cases[] = {
        {"manager registered",
         [&](auto& r) {
             r.add({"GallowinManager", 1}, std::make_shared<testsupport::WorkerServicesManager>(dataService));
         },
         true, true},
        {"other version",
         [&](auto& r) {
             r.add({"GallowinManager", 2}, std::make_shared<testsupport::WorkerServicesManager>(dataService));
         },
         true, false},
        {"another kind of service",
         [](auto& r) {
             r.add({"GallowinManager", 1}, std::make_shared<DastrelDataProvider>());
         },
         true, false},
        {"no service provider", [](auto&) {}, false, false},
    };
    for (const auto& c : cases) {
        auto registry = std::make_shared<testsupport::ServiceRegistry>();
        c.fill(*registry);
        auto provider = std::make_shared<DastrelDataProvider>();
        // Configures the provider first, so a failed lookup has something to clear. Without this
        // line the pointer could be null simply because it was never set.
        provider->configureWithService(std::make_shared<testsupport::WorkerServicesManager>(dataService));
        provider->configure(std::make_shared<tessaline::PlatformAPI>(
            tessaline::User("005", tessaline::Org("00D", std::nullopt), "u@example.com", "U", std::nullopt,
                            std::nullopt),
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, c.withRegistry ? registry : nullptr));
        // Where no manager is found the result must be null, even though one was set a moment
        // earlier.
        EXPECT_EQ(provider->vsdkServiceRequesting() != nullptr, c.configured) << c.name;
        registry->removeAll();
    }
    EXPECT_EQ(DastrelDataProvider::serviceIdentifier(), tessaline::ServiceIdentifier("DataProvider", 1));
}

// A publisher carries out its request once, when it is made, and replays the result to each
// subscriber. Making one therefore already has an effect, and subscribing again does not repeat
// it.
TEST(DastrelDataProviderTest, PublishersStartWhenMadeAndShareTheResult) {
    ProviderFixture fixture;
    fixture.dataService->answer = dastrel::AdapterResult::success(JSON::parse(kRecordAnswer));
    auto publisher = fixture.provider->recordPublisher("Contact", "003A", {"Name"}, std::nullopt);
    EXPECT_EQ(fixture.dataService->calls.size(), 1u) << "sent before anyone subscribes";
    std::vector<std::string> ids;
    for (int i = 0; i < 2; ++i) {
        // The subscription is destroyed at the end of each pass, so the record has to arrive while
        // sink() runs. That works because the result was stored before anyone subscribed.
        auto subscription =
            publisher.sink([&ids](const ravensel::RecordRepresentation& r) { ids.push_back(r.recordId()); });
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"003A", "003A"}));
    // Still one request after two subscribers, so both ids came from the same stored answer.
    EXPECT_EQ(fixture.dataService->calls.size(), 1u);

    std::optional<std::string> failure;
    // Owned by a unique_ptr, so no shared_ptr to the provider exists and the publisher has to work
    // without one. It is also never configured, so the expected end is the missing-service error.
    auto unshared = std::make_unique<DastrelDataProvider>();
    auto subscription = unshared->objectInfoPublisher("Contact", std::nullopt)
                            .sink([](const auto&) {},
                                  [&failure](const auto& completion) {
                                      // Completion is also reported on success, without an error,
                                      // so `failure` is filled only when there is one.
                                      if (completion.error()) failure = completion.error()->description();
                                  });
    EXPECT_EQ(failure,
              DastrelDataProviderServiceError(DastrelDataProviderServiceError::Kind::DastrelServiceMissingError)
                  .description());
}

}  // namespace
}  // namespace gallowin
