/*
 * Checks how a page of priming records is decoded, encoded, merged with later pages and updated by
 * type, and which request asks for a page. The merge tests write pages as PageShape maps: pageOf
 * turns a shape into a model and shapeOf turns a model back into a shape. Merging changes pages
 * and their records in place, so pagesOf builds a fresh set for each merge. The merge of all pages
 * at once is held against the pairwise merge from the back, first on cases with written results
 * and then on random pages from a fixed seed.
 */
#include "Quintarel/Classes/Domain/Models/PackletModel.h"
#include "Quintarel/Classes/Network/PackletRequestExecutor.h"
#include "Quintarel/Classes/Services/PackletDataService.h"

#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

#include <random>

namespace quintarel {
namespace {

using platform::foundation::Date;
using platform::foundation::JSON;

// The record is shared by pointer, so a test that keeps it sees a merge rename the very object it
// put into the page. `stamp` counts seconds from the reference date.
PrimingRecord record(const std::string& id, double stamp, const std::string& name = "") {
    return std::make_shared<PrimingRecordRepresentation>(id, Date::fromSecondsSinceReferenceDate(stamp), name, "", false);
}

// value() throws on an empty optional, so a type the page lacks fails the test instead of passing
// for a type with an empty list.
std::vector<std::string> idsOf(const std::optional<std::vector<PrimingRecord>>& records) {
    std::vector<std::string> ids;
    for (const PrimingRecord& r : records.value()) ids.push_back(r->id());
    return ids;
}

TEST(PackletModelTest, PageJSONNeedsRecordsAndReadsTheTokenAsOptional) {
    struct Case {
        std::string text;
        bool decodes;
        std::optional<std::string> token;
    };
    // Has no outer braces, so that a case can append a token to it before closing the object.
    const std::string records = R"("primingRecords":{"Account":{"k":[{"id":"001A","systemModstamp":"2024-03-05T10:15:30.000Z"}]}})";
    // A missing token and a null one both read as nothing, while "" stays a token of its own. A
    // wrong container at either level, or one stamp without fractional seconds, fails the whole
    // page rather than dropping a part of it.
    const std::vector<Case> cases = {
        {"{" + records + "}", true, std::nullopt},
        {"{" + records + R"(,"relayToken":null})", true, std::nullopt},
        {"{" + records + R"(,"relayToken":""})", true, ""},
        {"{" + records + R"(,"relayToken":"t1"})", true, "t1"},
        {R"({"relayToken":"t1"})", false, std::nullopt},
        {R"({"primingRecords":[["Account",{}]]})", false, std::nullopt},
        {R"({"primingRecords":{"Account":[]}})", false, std::nullopt},
        {R"({"primingRecords":{"Account":{"k":[{"id":"001A","systemModstamp":"2024-03-05T10:15:30Z"}]}}})", false, std::nullopt},
        {"not json", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto model = PackletDataService::jsonDecode(c.text);
        ASSERT_EQ(model != nullptr, c.decodes) << c.text;
        if (model) {
            EXPECT_EQ(model->relayToken(), c.token) << c.text;
        }
    }
}

// A page writes its stamps as numbers, though the pages above carry them as text. Decoding
// therefore has to accept both forms, which the round trip through dump() and jsonDecode shows.
TEST(PackletModelTest, EncodingWritesNullTokenAndNumericStamps) {
    PackletModel model({{"Account", {{"k", {record("001A", 10.5, "Acme")}}}}}, std::nullopt);
    const JSON encoded = model.encode();
    // Keys given out of order, an empty group and a type without groups: encodedText() must agree
    // with the dump of the JSON tree on the order of keys and on how empty containers are written.
    PackletModel::RecordGroups groups{{"k", {record("001A", 10.5, "Acme")}}, {"e", {}}, {"j", {record("001B", 1)}}};
    const PackletModel larger({{"Account", groups}, {"Lead", {}}}, std::nullopt);
    EXPECT_EQ(larger.encodedText(), larger.encode().dump());
    EXPECT_EQ(PackletModel({}, "next").encodedText(), R"({"primingRecords":{},"relayToken":"next"})");
    EXPECT_TRUE(encoded.at("relayToken").is_null());
    EXPECT_EQ(encoded["primingRecords"]["Account"]["k"][0]["systemModstamp"], 10.5);
    const auto decoded = PackletDataService::jsonDecode(encoded.dump());
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->relayToken());
    const auto records = PackletModel::allRecordRepresentations(&decoded->primingRecords(), "Account").value();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->name(), "Acme");
    EXPECT_EQ(records[0]->systemModstamp(), Date::fromSecondsSinceReferenceDate(10.5));
}

TEST(PackletModelTest, MergeKeepsEarlierRecordsAndAppendsTheLaterPagesNewOnes) {
    const PrimingRecord earlierA = record("A1", 1, "old name");
    PackletModel page({{"Account", {{"k", {earlierA, record("A2", 2)}}}}, {"Lead", {}}}, "t1");
    // Comes back with another name and another stamp, so the checks below can tell which of the
    // two fields a merge takes over.
    const PrimingRecord laterA = record("A1", 99, "new name");
    const PrimingRecord laterContact = record("C1", 5);
    PackletModel later({{"Account", {{"k", {record("A3", 3), laterA}}, {"j", {record("A4", 4)}}}},
                        {"Contact", {{"k", {laterContact}}}}},
                       std::nullopt);

    page.merge(nullptr);
    EXPECT_EQ(idsOf(PackletModel::allRecordRepresentations(&page.primingRecords(), "Account")),
              (std::vector<std::string>{"A1", "A2"}));

    page.merge(&later);
    EXPECT_EQ(page.relayToken(), "t1");
    EXPECT_EQ(page.objectTypes(), (std::vector<std::string>{"Account", "Contact", "Lead"}));
    // Lists follow the order of the inner keys, so A4 under "j" comes before the records under
    // "k". There A1 and A2 keep their places, A3 is appended, and the later A1 adds no second
    // entry.
    EXPECT_EQ(idsOf(PackletModel::allRecordRepresentations(&page.primingRecords(), "Account")),
              (std::vector<std::string>{"A4", "A1", "A2", "A3"}));
    // The kept record takes the later name but keeps its own stamp, 1 and not 99.
    EXPECT_EQ(earlierA->name(), "new name");
    EXPECT_EQ(earlierA->systemModstamp(), Date::fromSecondsSinceReferenceDate(1));
    // Compares pointers: a type the page lacked arrives with the later page's own record objects,
    // not with copies.
    EXPECT_EQ(PackletModel::allRecordRepresentations(&page.primingRecords(), "Contact").value()[0], laterContact);
}

// Pages as type -> inner key -> records "id=name" (a record without "=" has the name "").
using PageShape = std::map<std::string, std::map<std::string, std::vector<std::string>>>;

// Stamps count 1, 2, 3 through the page in order of type, key and place, and the last two fields
// are derived from the name. The encoded texts thus show which record was kept and which of its
// fields were replaced, even where id and name agree.
std::shared_ptr<PackletModel> pageOf(const PageShape& shape, std::optional<std::string> token = std::nullopt) {
    PackletModel::PrimingRecords records;
    double stamp = 0;
    for (const auto& [type, groups] : shape) {
        // Looked up before the inner loop, so a type without groups still gets its entry; the same
        // holds for a key without records.
        auto& typeGroups = records[type];
        for (const auto& [key, entries] : groups) {
            auto& list = typeGroups[key];
            for (const auto& entry : entries) {
                const auto equals = entry.find('=');
                // "1=a" gives the id "1" and the name "a". Without "=" find returns npos, and
                // substr(0, npos) takes the whole entry as the id.
                const std::string id = entry.substr(0, equals);
                const std::string name = equals == std::string::npos ? "" : entry.substr(equals + 1);
                list.push_back(std::make_shared<PrimingRecordRepresentation>(
                    id, Date::fromSecondsSinceReferenceDate(++stamp), name, "sub " + name, name.size() % 2 == 1));
            }
        }
    }
    return std::make_shared<PackletModel>(std::move(records), std::move(token));
}

// Undoes pageOf for ids and names and leaves out stamps and the other fields; tests that care
// about those compare encodedText() instead.
PageShape shapeOf(const PackletModel& model) {
    PageShape shape;
    for (const auto& [type, groups] : model.primingRecords()) {
        auto& typeGroups = shape[type];
        for (const auto& [key, records] : groups) {
            auto& list = typeGroups[key];
            for (const PrimingRecord& r : records) list.push_back(r->name().empty() ? r->id() : r->id() + "=" + r->name());
        }
    }
    return shape;
}

// Each page in turn takes in the merged pages after it.
std::shared_ptr<PackletModel> mergedBackToFront(const std::vector<std::shared_ptr<PackletModel>>& pages) {
    // Needs at least one page, as size() - 1 wraps around on an empty list. With three pages, page
    // 1 takes in page 2 first, and page 0 then takes in the result; a single page is returned
    // unchanged.
    for (std::size_t i = pages.size() - 1; i > 0; --i) pages[i - 1]->merge(pages[i].get());
    return pages.front();
}

// The later pages are passed as plain pointers that `pages` keeps alive during the call; they do
// not include the first page, which is the target.
std::shared_ptr<PackletModel> mergedAtOnce(const std::vector<std::shared_ptr<PackletModel>>& pages) {
    std::vector<PackletModel*> later;
    for (std::size_t i = 1; i < pages.size(); ++i) later.push_back(pages[i].get());
    pages.front()->mergeLaterPages(later);
    return pages.front();
}

std::vector<std::shared_ptr<PackletModel>> pagesOf(const std::vector<PageShape>& shapes) {
    std::vector<std::shared_ptr<PackletModel>> pages;
    // Page i carries the token "ti", so a merged page's token tells which page it came from.
    for (std::size_t i = 0; i < shapes.size(); ++i) pages.push_back(pageOf(shapes[i], "t" + std::to_string(i)));
    return pages;
}

TEST(PackletModelTest, MergingAllPagesAtOnceGivesTheBackToFrontResult) {
    struct Case {
        std::string name;
        std::vector<PageShape> pages;
        PageShape merged;
    };
    // The chain case, traced from the back: page 1 holds one record of id 1, which takes the name
    // c, and c2 finds no partner and is dropped. Page 0 then has two records of id 1 but page 1
    // offers one, so the first becomes c and the second stays a2. Where the earlier page lacks an
    // id altogether, repeats of it are all appended.
    const std::vector<Case> cases = {
        {"one page", {{{"A", {{"k", {"1=a", "1=b"}}}}}}, {{"A", {{"k", {"1=a", "1=b"}}}}}},
        {"new ids append under their keys",
         {{{"A", {{"k", {"1"}}}}}, {{"A", {{"j", {"2"}}, {"k", {"3"}}}}}, {{"A", {{"k", {"4"}}}}}},
         {{"A", {{"j", {"2"}}, {"k", {"1", "3", "4"}}}}}},
        {"a repeated id keeps the first page's record named by the last page",
         {{{"A", {{"k", {"1=a"}}}}}, {{"A", {{"k", {"1=b"}}}}}, {{"A", {{"j", {"1=c"}}}}}},
         {{"A", {{"k", {"1=c"}}}}}},
        {"names pass only along a chain of pages that hold the id",
         {{{"A", {{"k", {"1=a", "1=a2"}}}}}, {{"A", {{"k", {"1=b"}}}}}, {{"A", {{"k", {"1=c", "1=c2"}}}}}},
         {{"A", {{"k", {"1=c", "1=a2"}}}}}},
        {"repeats within a later page all append when earlier pages lack the id",
         {{{"A", {{"k", {"1"}}}}}, {{"A", {{"k", {"2=x", "2=y"}}, {"j", {"2=z"}}}}}},
         {{"A", {{"j", {"2=z"}}, {"k", {"1", "2=x", "2=y"}}}}}},
        {"repeats match in order of key then place",
         {{{"A", {{"j", {"1=a"}}, {"k", {"1=b"}}}}}, {{"A", {{"k", {"1=d"}}, {"a", {"1=c"}}}}}},
         {{"A", {{"j", {"1=c"}}, {"k", {"1=d"}}}}}},
        {"types in some pages only",
         {{{"A", {{"k", {"1"}}}}}, {{"B", {{"k", {"1=b"}}}}}, {{"A", {{"k", {"1=a", "2"}}}}, {"C", {}}}},
         {{"A", {{"k", {"1=a", "2"}}}}, {"B", {{"k", {"1=b"}}}}, {"C", {}}}},
        {"the first page with a type keeps its empty groups; later keys come only with records",
         {{{"B", {}}}, {{"A", {{"e", {}}, {"k", {"1"}}}}}, {{"A", {{"k", {"1=x"}}, {"m", {"1=y"}}, {"n", {}}}}}},
         {{"A", {{"e", {}}, {"k", {"1=x"}}}}, {"B", {}}}},
        {"an empty type page passes records on",
         {{{"A", {}}}, {{"A", {{"k", {"1=a"}}}}}},
         {{"A", {{"k", {"1=a"}}}}}},
    };
    for (const Case& c : cases) {
        const auto atOnce = mergedAtOnce(pagesOf(c.pages));
        EXPECT_EQ(shapeOf(*atOnce), c.merged) << c.name;
        EXPECT_EQ(atOnce->relayToken(), "t0") << c.name;
        // Starts from new pages because the first merge has already renamed records. The texts
        // also compare stamps and the fields a shape leaves out.
        EXPECT_EQ(atOnce->encodedText(), mergedBackToFront(pagesOf(c.pages))->encodedText()) << c.name;
    }
}

TEST(PackletModelTest, MergingAllPagesAtOnceMatchesBackToFrontOnRandomPages) {
    // The fixed seed makes a failing round repeatable. Taking the remainder of the engine's
    // output, instead of a standard distribution, gives the same pages with any standard library.
    std::mt19937 random(29);
    const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    for (int round = 0; round < 300; ++round) {
        // One to seven pages, never none, since both merges return the first.
        std::vector<PageShape> shapes(1 + pick(7));
        for (PageShape& shape : shapes) {
            for (const char* type : {"A", "B", "C"}) {
                if (pick(3) == 0) continue;
                auto& groups = shape[type];
                for (int key = pick(4); key > 0; --key) {
                    // The group is created before its number of records is drawn, so empty groups
                    // occur too. A key drawn twice for one type adds to the same list.
                    auto& list = groups[std::string(1, static_cast<char>('a' + pick(4)))];
                    for (int n = pick(5); n > 0; --n) {
                        // With eight ids to draw from, repeats within a page and across pages are
                        // frequent.
                        list.push_back(std::to_string(pick(8)) + (pick(4) == 0 ? "" : "=" + std::to_string(pick(100))));
                    }
                }
            }
        }
        const auto atOnce = mergedAtOnce(pagesOf(shapes));
        ASSERT_EQ(atOnce->encodedText(), mergedBackToFront(pagesOf(shapes))->encodedText()) << "round " << round;
    }
}

TEST(PackletModelTest, RecordListsAndUpdatesByType) {
    PackletModel model({{"Account", {{"k", {record("A1", 1), record("A1", 2)}}}}, {"Lead", {}}}, std::nullopt);
    // No map and an absent type both answer nothing, whereas a type that is present without groups
    // answers an empty list.
    EXPECT_FALSE(PackletModel::allRecordRepresentations(nullptr, "Account"));
    EXPECT_FALSE(PackletModel::allRecordRepresentations(&model.primingRecords(), "Contact"));
    EXPECT_TRUE(PackletModel::allRecordRepresentations(&model.primingRecords(), "Lead").value().empty());

    // Two updates of one id go to the two stored records of that id in order. Names are taken
    // over, while the stored stamp 2 stays despite the update's 60.
    model.updatePrimingRecords("Account", {record("A1", 50, "first"), record("A1", 60, "second"), record("X", 0, "x")});
    const auto records = PackletModel::allRecordRepresentations(&model.primingRecords(), "Account").value();
    EXPECT_EQ(records[0]->name(), "first");
    EXPECT_EQ(records[1]->name(), "second");
    EXPECT_EQ(records[1]->systemModstamp(), Date::fromSecondsSinceReferenceDate(2));
}

TEST(PackletRequestExecutorTest, URLCarriesTheTokenAsOneEncodedValue) {
    struct Case {
        std::optional<std::string> token;
        bool fallback;
        std::string url;
    };
    // An absent token leaves the parameter out, while an empty one still sends it without a value.
    // In the last case "&" would start another parameter, "#" would begin the fragment and "+" can
    // be read as a space, so each is percent-encoded.
    const std::vector<Case> cases = {
        {std::nullopt, false, "/services/data/v56.0/connect/packlet/priming-records"},
        {std::nullopt, true, "/services/data/v55.0/ui-api/priming-records"},
        {"", false, "/services/data/v56.0/connect/packlet/priming-records?relayToken="},
        {"a&b=c+d#e f", true, "/services/data/v55.0/ui-api/priming-records?relayToken=a%26b%3Dc%2Bd%23e%20f"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackletRequestExecutor::packletURL(c.token, c.fallback), c.url);
        const tessaline::NetRequest request = PackletRequestExecutor::requestToGetPackletItems(c.token, c.fallback);
        EXPECT_EQ(request.baseRequest.url().absoluteString(), c.url);
        EXPECT_EQ(request.baseRequest.httpMethod(), "GET");
        EXPECT_EQ(request.baseRequest.timeoutInterval(), 60);
        EXPECT_FALSE(request.requiresAuthentication);
        EXPECT_TRUE(request.shouldRefreshOn403);
    }
}

}  // namespace
}  // namespace quintarel
