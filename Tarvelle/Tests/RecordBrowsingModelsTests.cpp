/*
 * Exercises the parsers and view models behind record browsing, from raw JSON text up to published
 * lists. The parser tests feed text straight in and compare results and log lines. The model tests
 * mostly join a table of REST answers to a real store file, start a fetch and run the main queue
 * until the model logs its completion line; then they compare published values, stored rows and
 * recorded requests. All of them read one shared log, so tests that depend on it clear it first,
 * and the waits look only at messages added since they began.
 */
#include "Platform/Foundation/Bundle.h"
#include "Tarvelle/Sources/Constants.h"
#include "Tarvelle/Sources/DebugPlugin/Model/PageRefsPlayground.h"
#include "Tarvelle/Sources/KObjectsPlugin/Models/KObject.h"
#include "Tarvelle/Sources/KObjectsPlugin/Models/ContentDecodingError.h"
#include "Tarvelle/Sources/KObjectsPlugin/Models/MruRecord.h"
#include "Tarvelle/Sources/KObjectsPlugin/Models/QuickAction.h"
#include "Tarvelle/Sources/KObjectsPlugin/ViewModels/KObjectViewModel.h"
#include "Tarvelle/Sources/KObjectsPlugin/ViewModels/MRUListModel.h"
#include "Tarvelle/Sources/KObjectsPlugin/ViewModels/QuickActionModel.h"
#include "Tarvelle/Sources/KObjectsPlugin/Views/QuickActionListView.h"
#include "Tarvelle/Tests/RecordBrowsingFixtures.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/NestedJSON.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace tarvelle {
namespace {

using outside::quorvanesdk::QVVaultlyn;
using outside::quorvanesdk::RestClientError;
using platform::foundation::JSON;
using testing::StoreFile;
using testing::TableRestProvider;

// ---- The REST answer parsers ----

std::string mruAnswer(const std::string& records) { return R"({"records":[)" + records + "]}"; }

// The id and apiName are pasted between quotes, while the name is raw JSON, so a case can pass any
// object with displayValue, value, both or neither.
std::string mruElement(const std::string& id, const std::string& name, const std::string& apiName = "Account") {
    return R"({"apiName":")" + apiName + R"(","fields":{"Id":{"displayValue":null,"value":")" + id +
           R"("},"Name":)" + name + "}}";
}

// Seven elements go in and five come out. For the name, displayValue wins over value ("Edge &amp;
// Sons" over "x"), value is used when displayValue is null, and "unknown-value" stands in when
// both are null. Entities and percent escapes are then decoded.
TEST(MruRecordParserTest, KeepsUsableElementsInOrderAndDecodesTheirNames) {
    AppLogger::logger()->clear();
    const auto records = MruRecord::parseMruJson(mruAnswer(
        mruElement("001A", R"({"displayValue":"Edge &amp; Sons","value":"x"})") + "," +
        R"({"fields":{"Id":{"value":"001B"}}},)" +                 // no apiName
        R"({"apiName":"Account","fields":"none"},)" +                // fields not an object
        mruElement("001C", R"({"displayValue":null,"value":"Caf&eacute;"})") + "," +
        mruElement("001D", R"({"displayValue":"Discount 100%"})") + "," +   // malformed escape
        mruElement("001E", R"({"displayValue":"Two%20Words"})") + "," +
        mruElement("001F", R"({"displayValue":null,"value":null})")), MRUListModel::kPageSize);
    // Asserted, not expected, because the lines below index into the list.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0], (MruRecord{"001A", "Account", "Edge & Sons"}));
    EXPECT_EQ(records[1], (MruRecord{"001C", "Account", "Café"}));
    // A name that can't be decoded costs the record only its name: the record stays, with no name
    // instead of the raw text.
    EXPECT_EQ(records[2], (MruRecord{"001D", "Account", std::nullopt}));
    EXPECT_EQ(records[3].name, "Two Words");
    EXPECT_EQ(records[4].name, "unknown-value");
    // Places are counted from zero in the server's list, not among the kept records. The element
    // with the bad escape isn't logged here, since it still gives a record.
    EXPECT_EQ(testing::loggedMessages(MruRecord::kLogType),
              (std::vector<std::string>{"Could not parse record fields: record 1",
                                        "Could not parse record fields: record 2"}));
}

// What the server sends is held to what was asked: a longer list is cut at the asked number, and a malformed
// record is logged by its place only, never its text, however long it is.
TEST(MruRecordParserTest, AListLongerThanAskedIsCutAndMalformedRecordsAreLoggedWithoutTheirText) {
    AppLogger::logger()->clear();
    // Malformed because apiName is a number. The id is 4 << 20, or 4,194,304, characters long, so
    // any copy of the record's text in the log would show at once.
    const std::string huge = R"({"apiName":7,"fields":{"Id":{"value":")" + std::string(4 << 20, 'q') + R"("}}})";
    std::string elements = huge;
    // Sixty good records follow the malformed one, which makes 61 in all.
    for (int i = 0; i < 60; ++i) elements += "," + mruElement("001" + std::to_string(i), R"({"value":"n"})");
    const auto records = MruRecord::parseMruJson(mruAnswer(elements), 50);
    // The cut comes before the malformed record is dropped: places 0 to 49 are kept, place 0 then
    // fails, and 49 remain. The good records have ids "001" plus 0 to 48, hence "00148" as the
    // last. Records past the cut don't fill the gap.
    ASSERT_EQ(records.size(), 49u);
    EXPECT_EQ(records.front().id, "0010");
    EXPECT_EQ(records.back().id, "00148");
    // The note about the length comes before the messages on single records.
    EXPECT_EQ(
        testing::loggedMessages(MruRecord::kLogType),
        (std::vector<std::string>{"MRU answer holds 61 records, more than the 50 asked for: the rest are left out",
                                  "Could not parse record fields: record 0"}));
}

TEST(MruRecordParserTest, AnswersOfAnotherShapeFailAsUndecodableContent) {
    // In turn: an array at the top, "records" as an object, and no "records" key. A wrong outer
    // shape fails the whole answer, whereas a wrong single record is only skipped.
    for (const char* body : {R"([{"records":[]}])", R"({"records":{}})", R"({"items":[]})"}) {
        EXPECT_THROW(MruRecord::parseMruJson(body, 50), ContentDecodingError) << body;
    }
    // An empty list is a valid answer and not an error.
    EXPECT_TRUE(MruRecord::parseMruJson(R"({"records":[]})", 50).empty());
    // For text that isn't JSON the test asks only that something is thrown, not which type.
    EXPECT_ANY_THROW(MruRecord::parseMruJson("not json", 50));
}

TEST(MruRecordParserTest, AbsentNameIsLeftOutOfTheJSONAndReadBackAbsent) {
    // A missing name leaves its key out instead of writing null, and reading the result back gives
    // nullopt, not an empty string.
    const JSON withoutName = MruRecord{"001", "Account", std::nullopt};
    EXPECT_EQ(withoutName.dump(), R"({"id":"001","type":"Account"})");
    EXPECT_EQ(withoutName.get<MruRecord>().name, std::nullopt);
}

// The urls argument is raw JSON, so a case can leave "describe" out or add a null. The name always
// begins with "Account.", whatever type the action is parsed for.
std::string describeEntry(const std::string& type, const std::string& urls, const std::string& id = "A1") {
    return R"({"type":")" + type + R"(","actionEnumOrId":")" + id + R"(","label":"L","name":"Account.)" + id +
           R"(","urls":)" + urls + "}";
}

// An entry is kept only if its type matches exactly, capitals included, and its describe URL has
// the lower-case kobjects part. A null among the URLs, a missing actionEnumOrId or an entry that
// isn't an object drops it too, without failing the list.
TEST(QuickActionParserTest, KeepsOnlyWebComponentActionsDescribedUnderKObjects) {
    const std::string good = R"({"describe":"/services/data/v58.0/kobjects/Account/quickActions/A/describe"})";
    const std::pair<std::string, bool> cases[] = {
        {describeEntry("VelmoraWebComponent", good), true},
        {describeEntry("VelmoraWebComponentAction", good), false},
        {describeEntry("velmorawebcomponent", good), false},
        {describeEntry("VelmoraWebComponent", R"({"describe":"/services/data/v58.0/sobjects/Account"})"), false},
        {describeEntry("VelmoraWebComponent", R"({"describe":"/KOBJECTS/Account"})"), false},
        {describeEntry("VelmoraWebComponent", R"({"self":"/kobjects/Account"})"), false},
        {describeEntry("VelmoraWebComponent", R"({"describe":"/kobjects/A","icon":null})"), false},
        {R"({"type":"VelmoraWebComponent","label":"L","name":"N","urls":{"describe":"/kobjects/A"}})", false},
        {R"("text")", false},
    };
    for (const auto& [entry, kept] : cases) {
        // Each entry is parsed in a list of its own, so a count of 0 or 1 speaks for that entry
        // alone.
        const auto actions = QuickAction::parseQuickActionJson("[" + entry + "]", "Account");
        EXPECT_EQ(actions.size(), kept ? 1u : 0u) << entry;
    }
    const auto actions = QuickAction::parseQuickActionJson("[" + describeEntry("VelmoraWebComponent", good) + "]", "Lead");
    // The object type is the one the caller passes, "Lead", although the entry's name and URL both
    // say Account.
    EXPECT_EQ(actions.at(0), (QuickAction{"A1", "L", "Account.A1", "Lead"}));
    EXPECT_THROW(QuickAction::parseQuickActionJson(R"({"actions":[]})", "Account"), ContentDecodingError);
}

// Each reader of outside text gets a body of the shape it reads, with an array nested `depth` deep where it
// takes or skips a value: two levels are read, 100,000 levels are refused before anything walks them.
TEST(NestedAnswerTest, ReadersRefuseTextNestedDeeperThanTheParseLimit) {
    using Read = std::function<void(const std::string&)>;
    // Pairs a reader with a function that wraps the nested value in the outer shape this reader
    // expects, so that a refusal comes from the depth and not from a wrong shape.
    struct Reader {
        const char* name;
        std::function<std::string(const std::string&)> body;
        Read read;  // throws when the text is refused
    };
    const Reader readers[] = {
        {"recently viewed records", [](const std::string& nested) { return mruAnswer(nested); },
         [](const std::string& text) { MruRecord::parseMruJson(text, 50); }},
        {"quick actions", [](const std::string& nested) { return "[" + nested + "]"; },
         [](const std::string& text) { QuickAction::parseQuickActionJson(text, "Account"); }},
        {"object types", [](const std::string& nested) { return R"({"kobjects":[],"other":)" + nested + "}"; },
         [](const std::string& text) { KObjectResponse::decode(text); }},
        {"quick action page reference", [](const std::string& nested) { return nested; },
         [](const std::string& text) {
             // This reader reports a refusal through an empty result, so it is turned into a throw
             // to fit the common check.
             if (!QuickActionListView::formatJSONString(text)) throw std::runtime_error("not formatted");
         }},
        {"playground page references",
         [](const std::string& nested) { return R"({"type":"t","attributes":{},"state":{},"other":)" + nested + "}"; },
         [](const std::string& text) {
             // Here a refusal shows as missing page references with an error text, which the throw
             // carries along.
             const auto parsed = PageRefsParse::of(text);
             if (!parsed.pageRefs) throw std::runtime_error(parsed.error);
         }},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.name);
        // The shallow case guards the deep one: if the body were refused for its shape, this line
        // would fail. In the record and action lists the nested array is just an unusable element,
        // which is skipped without a throw.
        EXPECT_NO_THROW(reader.read(reader.body(testsupport::nestedJSON(2, "[", "]", ""))));
        EXPECT_ANY_THROW(reader.read(reader.body(testsupport::nestedJSON(100000, "[", "]", ""))));
    }
    // Asks for the reason as well, because the playground parser hands its error text back to the
    // caller.
    const auto deep = PageRefsParse::of(testsupport::nestedJSON(100000, "[", "]", ""));
    EXPECT_NE(deep.error.find("nesting deeper than"), std::string::npos) << deep.error;
}

// ---- The failure message of the recently viewed records ----

class ErrorMessageTest : public ::testing::Test {
protected:
    // Points the main bundle at a temporary folder with just two strings. The file stream is a
    // temporary, so it is flushed and closed at the end of its statement, before any string is
    // looked up.
    void SetUp() override {
        std::ofstream(root.path() / "Localizable.strings.json")
            << R"({"error_code_message": "%@: %@", "api_failed": "API failed"})";
        // Must be read before setMain, or TearDown would restore the temporary folder.
        previous = platform::foundation::Bundle::main()->bundlePath();
        platform::foundation::Bundle::setMain(root.path());
    }
    // The main bundle is shared by the whole process. Left in place, it would point later tests at
    // a folder that belongs to this fixture, and would change the messages they expect.
    void TearDown() override { platform::foundation::Bundle::setMain(previous); }

    static RestClientError answered(int status, std::string body) {
        return RestClientError::httpStatus(
            platform::foundation::HTTPURLResponse(platform::foundation::URL::fromString("https://o.example/").value(),
                                                  status, {}),
            std::move(body));
    }

    testsupport::TemporaryDataRoot root{"kobjects-messages"};
    std::filesystem::path previous;
};

// Only the first element of the error list counts, and it needs both a code and a message: E1 and
// Boom fill "%@: %@" as "E1: Boom". Any other HTTP body, and a transport failure, gives "API
// failed". The remaining kinds give "rest_client_error", which has no entry in the strings file
// and so appears as the bare key.
TEST_F(ErrorMessageTest, TheErrorListGivesCodeThenMessageElseTheFallbackOfTheKind) {
    const std::pair<RestClientError, std::string> cases[] = {
        {answered(500, R"([{"message":"Boom","errorCode":"E1"},{"message":"x","errorCode":"E2"}])"), "E1: Boom"},
        {answered(400, R"([{"message":"Boom"}])"), "API failed"},
        {answered(400, R"([{"errorCode":"E1"}])"), "API failed"},
        {answered(400, R"([])"), "API failed"},
        {answered(404, "<html>"), "API failed"},
        {RestClientError::transport(std::make_shared<platform::foundation::GenericError>("down")), "API failed"},
        {RestClientError::notSignedIn(), "rest_client_error"},
        {RestClientError::invalidRequest(), "rest_client_error"},
    };
    for (const auto& [error, message] : cases) EXPECT_EQ(MRUListModel::failureMessage(error), message) << error.description();
    // An answer that arrived but couldn't be decoded shares the message of requests that were
    // never sent.
    EXPECT_EQ(MRUListModel::failureMessage(ContentDecodingError()), "rest_client_error");
}

// ---- The object type list's model ----

class KObjectViewModelTest : public ::testing::Test {
protected:
    void SetUp() override { AppLogger::logger()->clear(); }

    std::shared_ptr<KObjectViewModel> makeModel() {
        // Uses the provider that answers from a global queue, so a test has to wait with
        // fetchAndSettle; draining the main queue once may be too early.
        auto model = std::make_shared<KObjectViewModel>(rest, storeFile.provider());
        subscription = model->objectWillChange().sink([this](auto) { ++changes; });
        return model;
    }
    // Notes the length of the log, starts the fetch and waits for a completion line after that
    // point. Without the count, a second fetch in the same test would be satisfied by the first
    // one's line. The log must not be cleared during the wait, since the count is used as an
    // offset into it.
    void fetchAndSettle(const std::shared_ptr<KObjectViewModel>& model) {
        const auto before = testing::loggedMessages(KObjectViewModel::kLogType).size();
        model->fetchKObjects();
        testing::drainUntil(
            [&] {
                const auto messages = testing::loggedMessages(KObjectViewModel::kLogType);
                return messages.size() > before &&
                       std::any_of(messages.begin() + static_cast<std::ptrdiff_t>(before), messages.end(),
                                   [](const std::string& m) { return m.starts_with("Retrieve of kobject list complete"); });
            },
            "the kobject refresh");
    }
    static std::vector<std::string> labels(const std::vector<KObject>& kobjects) {
        std::vector<std::string> labels;
        for (const auto& kobject : kobjects) labels.push_back(kobject.label);
        return labels;
    }

    // Shared with the model, so a test can change the answers between two fetches.
    std::shared_ptr<TableRestProvider> rest = std::make_shared<TableRestProvider>();
    StoreFile storeFile;
    platform::reactive::AnyCancellable subscription;
    int changes = 0;
};

TEST_F(KObjectViewModelTest, ShowsTheStoreThenKeepsAndStoresTheServersUsableTypes) {
    // An entry the server no longer lists. It is stored without the two flags the server sends.
    storeFile.store->upsertEntries({JSON{{"name", "Stale"}, {"label", "Stale"}, {"labelPlural", "Stales"}}}, "KObjects",
                                   "name");
    // Of the six types, "L" isn't layoutable and "T" isn't mruEnabled, so four are usable. The
    // unknown key "extra" on A2 does no harm.
    rest->answer("v58.0/kobjects", R"({"kobjects":[
        {"name":"b","label":"beta","labelPlural":"betas","layoutable":true,"mruEnabled":true},
        {"name":"Z","label":"Zulu","labelPlural":"Zulus","layoutable":true,"mruEnabled":true},
        {"name":"L","label":"List","labelPlural":"Lists","layoutable":false,"mruEnabled":true},
        {"name":"T","label":"Task","labelPlural":"Tasks","layoutable":true,"mruEnabled":false},
        {"name":"A2","label":"Alpha","labelPlural":"Alphas 2","layoutable":true,"mruEnabled":true,"extra":1},
        {"name":"A1","label":"Alpha","labelPlural":"Alphas 1","layoutable":true,"mruEnabled":true}]})");
    auto model = makeModel();
    fetchAndSettle(model);

    // Capitals before small letters; equal labels keep the answer's order.
    EXPECT_EQ(labels(model->kobjects.get()), (std::vector<std::string>{"Alpha", "Alpha", "Zulu", "beta"}));
    // A2 stands before A1 in the answer, so the first "Alpha" is A2's. Sorting ties by name would
    // put "Alphas 1" here.
    EXPECT_EQ(model->kobjects.get()[0].labelPlural, "Alphas 2");
    EXPECT_TRUE(model->isDataReady.get());
    // The list is asked for with no query parameters at all, not with an empty map.
    EXPECT_EQ(rest->requests().at(0).queryParams, std::nullopt);
    // Four stored beside the old entry, which stays.
    EXPECT_EQ(storeFile.rows("select {KObjects:name} from {KObjects} order by {KObjects:name}"),
              (QVVaultlyn::Rows{{"A1"}, {"A2"}, {"Stale"}, {"Z"}, {"b"}}));
    EXPECT_TRUE(testing::logged(KObjectViewModel::kLogType, "Successfully loaded kobject list"));
}

TEST_F(KObjectViewModelTest, WithTheServerDownTheStoredTypesStaySortedAndDecoded) {
    // No answer is set for the path, so the request fails in transport and only these entries can
    // be shown. Their labels are stored still escaped, which shows that decoding happens on
    // reading.
    storeFile.store->upsertEntries({JSON{{"name", "Web__c"}, {"label", "web%20page"}, {"labelPlural", "Web%20pages"}},
                                    JSON{{"name", "Disc__c"}, {"label", "Discount 100%"}, {"labelPlural", "Discounts"}},
                                    JSON{{"name", "Case"}, {"label", "Case"}, {"labelPlural", "Cases"}}},
                                   "KObjects", "name");
    auto model = makeModel();
    fetchAndSettle(model);
    const auto kobjects = model->kobjects.get();
    ASSERT_EQ(kobjects.size(), 3u);
    // A malformed escape reads as the empty label, which sorts first; the name is never decoded.
    EXPECT_EQ(labels(kobjects), (std::vector<std::string>{"", "Case", "web page"}));
    // Shows that the empty label belongs to the type whose "100%" couldn't be decoded: the type
    // stays in the list.
    EXPECT_EQ(kobjects[0].name, "Disc__c");
    EXPECT_EQ(kobjects[2].labelPlural, "Web pages");
    // Stored types are enough to end loading, even though the refresh failed.
    EXPECT_TRUE(model->isDataReady.get());
    EXPECT_TRUE(testing::logged(KObjectViewModel::kLogType, "Could not load kobject list: The request failed: offline"));
}

TEST_F(KObjectViewModelTest, EmptyStoreAndNoServerKeepsLoadingWhileAnEmptyAnswerIsReady) {
    auto model = makeModel();
    fetchAndSettle(model);
    // Neither side had anything to show, so the model can't yet say that the list is empty.
    EXPECT_FALSE(model->isDataReady.get());

    // The only type isn't layoutable, so the usable list is empty. Since the server did answer,
    // the model now counts as ready.
    rest->answer("v58.0/kobjects", R"({"kobjects":[
        {"name":"L","label":"List","labelPlural":"Lists","layoutable":false,"mruEnabled":true}]})");
    fetchAndSettle(model);
    EXPECT_TRUE(model->isDataReady.get());
    EXPECT_TRUE(model->kobjects.get().empty());
}

TEST_F(KObjectViewModelTest, WithoutStoreNothingIsRequested) {
    // A provider over a null store gives no publisher. The request to the server depends on that
    // first step, so it is never made.
    auto model = std::make_shared<KObjectViewModel>(rest, std::make_shared<VaultlynProvider>(nullptr));
    model->fetchKObjects();
    platform::dispatch::MainQueue::drain();
    EXPECT_TRUE(rest->requests().empty());
    EXPECT_TRUE(testing::logged(KObjectViewModel::kLogType, "Could not obtain smart sql publisher"));
}

// Keeps each request's completion until the test answers it.
class HeldRestProvider : public RestProviderProtocol {
public:
    void publisherForGetRequest(const std::string&, const std::optional<std::map<std::string, std::string>>&,
                                Completion completion) override {
        // Kept in order of arrival, so held[0] belongs to the first fetch. The list has no lock;
        // the test pairs it with immediateProvider(), which answers on the calling thread.
        held.push_back(std::move(completion));
    }
    // An answer with one type, whose flags are both true so that the model keeps it. The name also
    // serves as the label.
    static platform::foundation::Result<outside::quorvanesdk::RestResponse> answer(const std::string& name) {
        return platform::foundation::Result<outside::quorvanesdk::RestResponse>::success(outside::quorvanesdk::RestResponse(
            R"({"kobjects":[{"name":")" + name + R"(","label":")" + name +
                R"(","labelPlural":"s","layoutable":true,"mruEnabled":true}]})",
            platform::foundation::HTTPURLResponse(platform::foundation::URL::fromString("https://o.example/").value(),
                                                  200, {})));
    }
    std::vector<Completion> held;
};

TEST_F(KObjectViewModelTest, ANewerFetchSupersedesTheRequestStillRunning) {
    auto held = std::make_shared<HeldRestProvider>();
    auto model = std::make_shared<KObjectViewModel>(held, storeFile.immediateProvider());
    model->fetchKObjects();
    // Lets the first fetch get as far as its held request before the second begins; otherwise
    // there might be no running request to supersede.
    platform::dispatch::MainQueue::drain();
    model->fetchKObjects();
    platform::dispatch::MainQueue::drain();
    // Both requests must really be waiting, since the next lines index into the list.
    ASSERT_EQ(held->held.size(), 2u);
    // The newer request is answered first and the older one last. A model that took whatever
    // arrived last would end up showing "Older".
    held->held[1](HeldRestProvider::answer("Newer"));
    held->held[0](HeldRestProvider::answer("Older"));
    platform::dispatch::MainQueue::drain();
    ASSERT_EQ(model->kobjects.get().size(), 1u);
    EXPECT_EQ(model->kobjects.get()[0].name, "Newer");
    // The late answer must not reach the store either, or it would come back on the next read.
    EXPECT_EQ(storeFile.rows("select {KObjects:name} from {KObjects}"), (QVVaultlyn::Rows{{"Newer"}}));
}

// ---- The recently viewed records' model ----

class MRUListModelTest : public ::testing::Test {
protected:
    void SetUp() override { AppLogger::logger()->clear(); }

    // Waits for a completion line logged after this call began, so several fetches in one test
    // don't satisfy each other. The completion line also comes after a failure.
    void fetchAndSettle(const std::string& type) {
        const auto before = testing::loggedMessages(MRUListModel::kLogType).size();
        model->fetch(type);
        testing::drainUntil(
            [&] {
                const auto messages = testing::loggedMessages(MRUListModel::kLogType);
                return std::any_of(messages.begin() + static_cast<std::ptrdiff_t>(before), messages.end(),
                                   [](const std::string& m) { return m.starts_with("MRU fetch complete"); });
            },
            "the MRU fetch");
    }
    // Compares the type with "=" and a bound argument, so this check doesn't rest on the LIKE
    // matching that the model's own read uses.
    QVVaultlyn::Rows storedOf(const std::string& type) {
        return storeFile.store->query(
            "select {Records:id}, {Records:name} from {Records} where {Records:type} = ? order by {Records:id}", {type});
    }

    std::shared_ptr<TableRestProvider> rest = std::make_shared<TableRestProvider>();
    StoreFile storeFile;
    // Declared last because its initializer uses the two members above. It is also destroyed
    // first, which releases its hold on the store before the folder is removed.
    std::shared_ptr<MRUListModel> model = std::make_shared<MRUListModel>(rest, storeFile.provider());
};

TEST_F(MRUListModelTest, AFailedFirstLoadSetsTheMessageAndALaterAnswerIsReady) {
    rest->fail("v58.0/ui-api/mru-list-records/Account", 500, R"([{"message":"Down","errorCode":"E"}])");
    fetchAndSettle("Account");
    EXPECT_FALSE(model->isDataReady.get());
    // This fixture loads no strings file, so the message is the bare key and the code and text
    // don't appear. The key still shows that the branch for a code with a message was taken.
    EXPECT_EQ(model->errorMessage.get(), "error_code_message");
    EXPECT_EQ(rest->requests().at(0).queryParams, (std::map<std::string, std::string>{{"pageSize", "50"}}));

    // Replaces the failure for the same path, and the next fetch must clear the old message as
    // well as fill the list.
    rest->answer("v58.0/ui-api/mru-list-records/Account", mruAnswer(mruElement("001A", R"({"value":"Acme"})")));
    fetchAndSettle("Account");
    EXPECT_TRUE(model->isDataReady.get());
    EXPECT_EQ(model->errorMessage.get(), std::nullopt);
    EXPECT_EQ(model->records.get(), (std::vector<MruRecord>{{"001A", "Account", "Acme"}}));
}

TEST_F(MRUListModelTest, AnAnswerReplacesOnlyItsTypesStoredRecordsAndOneIdIsStoredOnce) {
    // Only "001OLD" has the type being fetched and must go. The other two belong to other types,
    // one of them spelled much like Account, and must stay.
    storeFile.store->upsertEntries({JSON{{"id", "001OLD"}, {"type", "Account"}, {"name", "Old"}},
                                    JSON{{"id", "003C"}, {"type", "Contact"}, {"name", "Kept"}},
                                    JSON{{"id", "a0X"}, {"type", "A_count"}, {"name", "Other"}}},
                                   "Records", "id");
    // The id 001A comes twice, so the later name "Again" wins in the store. The escape "%zz" is
    // malformed, so 001B has no name and its column reads as null.
    rest->answer("v58.0/ui-api/mru-list-records/Account",
                 mruAnswer(mruElement("001A", R"({"value":"First"})") + "," + mruElement("001A", R"({"value":"Again"})") +
                           "," + mruElement("001B", R"({"value":"Bad %zz"})")));
    fetchAndSettle("Account");
    EXPECT_EQ(storedOf("Account"), (QVVaultlyn::Rows{{"001A", "Again"}, {"001B", nullptr}}));
    EXPECT_EQ(storedOf("Contact"), (QVVaultlyn::Rows{{"003C", "Kept"}}));
    EXPECT_EQ(storedOf("A_count"), (QVVaultlyn::Rows{{"a0X", "Other"}}));
    // The server's order, duplicates included, is what the screen shows.
    EXPECT_EQ(model->records.get().size(), 3u);
}

TEST_F(MRUListModelTest, TheStoreReadMatchesTheTypeLiterallyAndANullNameReadsAsEmpty) {
    // Entry 1 has no name, and the store read shows it as an empty string, unlike the parser,
    // which leaves a missing name absent.
    storeFile.store->upsertEntries({JSON{{"id", "1"}, {"type", "A_c"}}, JSON{{"id", "2"}, {"type", "ABc"}, {"name", "N"}},
                                    JSON{{"id", "3"}, {"type", "a_C"}, {"name", "Lower"}}},
                                   "Records", "id");
    std::vector<std::vector<MruRecord>> shown;
    // Collects each non-empty list as it is published, since the final value alone wouldn't show
    // what came from the store. The server has no answer for this type, so the first list
    // collected is the store's.
    auto subscription = model->records.publisher().sink([&](const std::vector<MruRecord>& records) {
        if (!records.empty()) shown.push_back(records);
    });
    fetchAndSettle("A_c");
    ASSERT_FALSE(shown.empty());
    // LIKE stays ASCII case-insensitive but "_" is no wildcard: "ABc" is not shown.
    EXPECT_EQ(shown.front(), (std::vector<MruRecord>{{"1", "A_c", ""}, {"3", "a_C", "Lower"}}));
    EXPECT_EQ(rest->requests().at(0).path, "v58.0/ui-api/mru-list-records/A_c");
}

TEST_F(MRUListModelTest, TheTypeIsOnePathSegment) {
    // The slash becomes %2F and the space %20. Left as it is, the slash would split the type into
    // two segments and ask for another path.
    fetchAndSettle("a/b c");
    EXPECT_EQ(rest->requests().at(0).path, "v58.0/ui-api/mru-list-records/a%2Fb%20c");
}

TEST_F(MRUListModelTest, WithoutStoreNothingIsRequestedAndTheModelKeepsLoading) {
    auto withoutStore = std::make_shared<MRUListModel>(rest, std::make_shared<VaultlynProvider>(nullptr));
    withoutStore->fetch("Account");
    platform::dispatch::MainQueue::drain();
    EXPECT_TRUE(rest->requests().empty());
    // Having no store isn't treated like a failed request: no message is set and the model stays
    // in its loading state.
    EXPECT_FALSE(withoutStore->isDataReady.get());
    EXPECT_EQ(withoutStore->errorMessage.get(), std::nullopt);
    EXPECT_TRUE(testing::logged(MRUListModel::kLogType, "Could not obtain smart sql publisher"));
}

// ---- The quick actions' model ----

std::string actionEntry(const std::string& id, const std::string& label, const std::string& type = "Account") {
    // Gives an entry that passes the parser's filter, with the right type and a describe URL under
    // kobjects. Label and id are pasted in unescaped, so they must not contain quotes or
    // backslashes.
    return R"({"type":"VelmoraWebComponent","actionEnumOrId":")" + id + R"(","label":")" + label +
           R"(","name":")" + type + "." + id + R"(","urls":{"describe":"/services/data/v58.0/kobjects/)" + type +
           R"(/quickActions/)" + id + R"(/describe"}})";
}

class QuickActionModelTest : public ::testing::Test {
protected:
    void SetUp() override { AppLogger::logger()->clear(); }

    // Takes the model as an argument because tests run several models over the same store.
    void fetchAndSettle(const std::shared_ptr<QuickActionModel>& model, const std::string& type) {
        const auto before = testing::loggedMessages(QuickActionModel::kLogType).size();
        model->fetch(type);
        testing::drainUntil(
            [&] {
                const auto messages = testing::loggedMessages(QuickActionModel::kLogType);
                return std::any_of(messages.begin() + static_cast<std::ptrdiff_t>(before), messages.end(),
                                   [](const std::string& m) { return m.starts_with("Fetching quick actions complete"); });
            },
            "the quick action fetch");
    }
    std::shared_ptr<QuickActionModel> makeModel() { return std::make_shared<QuickActionModel>(rest, storeFile.provider()); }
    static std::vector<std::string> labels(const std::vector<QuickAction>& actions) {
        std::vector<std::string> labels;
        for (const auto& action : actions) labels.push_back(action.label);
        return labels;
    }

    std::shared_ptr<TableRestProvider> rest = std::make_shared<TableRestProvider>();
    StoreFile storeFile;
};

TEST_F(QuickActionModelTest, PublishesAStableLowerCaseSortAndStoresTheLowerCasedLabel) {
    // "Alpha" and "alpha" are equal once lower-cased, so they keep the answer's order, A1 before
    // A2. "Écrire" comes after "beta" because its first letter lies beyond the ASCII letters.
    rest->answer("v58.0/kobjects/Account/quickActions",
                 "[" + actionEntry("B", "beta") + "," + actionEntry("A1", "Alpha") + "," + actionEntry("A2", "alpha") +
                     "," + actionEntry("E", "Écrire") + "]");
    auto model = makeModel();
    fetchAndSettle(model, "Account");
    EXPECT_EQ(labels(model->quickActions.get()), (std::vector<std::string>{"Alpha", "alpha", "beta", "Écrire"}));
    EXPECT_TRUE(model->isDataReady.get());
    // The stored "écrire" shows that lower-casing reaches accented letters too, not just ASCII.
    EXPECT_EQ(storeFile.rows("select {QuickActions:id}, {QuickActions:labelLower} from {QuickActions} order by "
                             "{QuickActions:id}"),
              (QVVaultlyn::Rows{{"A1", "alpha"}, {"A2", "alpha"}, {"B", "beta"}, {"E", "écrire"}}));

    // The same two actions in reverse order. The result reverses with them, which shows that ties
    // follow the answer and aren't settled by id or by capitals.
    rest->answer("v58.0/kobjects/Account/quickActions",
                 "[" + actionEntry("A2", "alpha") + "," + actionEntry("A1", "Alpha") + "]");
    fetchAndSettle(model, "Account");
    EXPECT_EQ(labels(model->quickActions.get()), (std::vector<std::string>{"alpha", "Alpha"}));
}

TEST_F(QuickActionModelTest, AnActionFetchedForALaterTypeMovesToIt) {
    // Both types list an action with the same id. Rows are kept by id, so the second fetch
    // rewrites the single row and its object type becomes Contact.
    rest->answer("v58.0/kobjects/Account/quickActions", "[" + actionEntry("Shared", "Share") + "]");
    rest->answer("v58.0/kobjects/Contact/quickActions", "[" + actionEntry("Shared", "Share", "Contact") + "]");
    fetchAndSettle(makeModel(), "Account");
    fetchAndSettle(makeModel(), "Contact");

    // A fresh model for Account reads nothing from the store before its fetch.
    rest->fail("v58.0/kobjects/Account/quickActions", 500, "[]");
    auto account = makeModel();
    fetchAndSettle(account, "Account");
    EXPECT_TRUE(account->quickActions.get().empty());
    // Ready in spite of the failed request and the empty list. The recently viewed records behave
    // differently: a failed first load leaves them not ready.
    EXPECT_TRUE(account->isDataReady.get());
    // One row in all: the action moved and wasn't copied.
    EXPECT_EQ(storeFile.rows("select {QuickActions:objectType} from {QuickActions}"), (QVVaultlyn::Rows{{"Contact"}}));
}

TEST_F(QuickActionModelTest, TheStoreReadEscapesLikeAndTheTypeIsOnePathSegment) {
    // For the type "A_c", row 1 would match only if "_" were a wildcard, and row 2 matches because
    // case is ignored. Row 3 has a quote and a percent sign, which must reach the query as plain
    // characters.
    storeFile.store->upsertEntries({JSON{{"id", "1"}, {"label", "One"}, {"name", "n1"}, {"objectType", "ABc"},
                                         {"labelLower", "one"}},
                                    JSON{{"id", "2"}, {"label", "Two"}, {"name", "n2"}, {"objectType", "a_c"},
                                         {"labelLower", "two"}},
                                    JSON{{"id", "3"}, {"label", "Quote"}, {"name", "n3"}, {"objectType", "O'B%"},
                                         {"labelLower", "quote"}}},
                                   "QuickActions", "id");
    std::vector<std::string> firstRead;
    auto model = makeModel();
    auto subscription = model->quickActions.publisher().sink([&](const std::vector<QuickAction>& actions) {
        // Keeps just the first non-empty list, which is the one read from the store, as no server
        // answer is set.
        if (firstRead.empty() && !actions.empty()) firstRead = labels(actions);
    });
    fetchAndSettle(model, "A_c");
    EXPECT_EQ(firstRead, (std::vector<std::string>{"Two"}));
    EXPECT_EQ(rest->requests().back().path, "v58.0/kobjects/A_c/quickActions");

    firstRead.clear();
    auto quoted = makeModel();
    // Assigning here drops the subscription to the first model, so only the new one writes to
    // firstRead.
    subscription = quoted->quickActions.publisher().sink([&](const std::vector<QuickAction>& actions) {
        if (firstRead.empty() && !actions.empty()) firstRead = labels(actions);
    });
    fetchAndSettle(quoted, "O'B%");
    EXPECT_EQ(firstRead, (std::vector<std::string>{"Quote"}));
    // The percent sign is escaped as %25, while the apostrophe may stand in a path segment as it
    // is.
    EXPECT_EQ(rest->requests().back().path, "v58.0/kobjects/O'B%25/quickActions");
}

TEST_F(QuickActionModelTest, WithoutStoreNothingHappens) {
    auto model = std::make_shared<QuickActionModel>(rest, std::make_shared<VaultlynProvider>(nullptr));
    model->fetch("Account");
    platform::dispatch::MainQueue::drain();
    EXPECT_TRUE(rest->requests().empty());
    // Unlike a failed request, which still ends loading in this model, a missing store leaves it
    // not ready.
    EXPECT_FALSE(model->isDataReady.get());
}

}  // namespace
}  // namespace tarvelle
