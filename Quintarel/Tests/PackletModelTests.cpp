#include "Quintarel/Classes/Domain/Models/PackletModel.h"
#include "Quintarel/Classes/Network/PackletRequestExecutor.h"
#include "Quintarel/Classes/Services/PackletDataService.h"

#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

namespace quintarel {
namespace {

using platform::foundation::Date;
using platform::foundation::JSON;

PrimingRecord record(const std::string& id, double stamp, const std::string& name = "") {
    return std::make_shared<PrimingRecordRepresentation>(id, Date::fromSecondsSinceReferenceDate(stamp), name, "", false);
}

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
    const std::string records = R"("primingRecords":{"Account":{"k":[{"id":"001A","systemModstamp":"2024-03-05T10:15:30.000Z"}]}})";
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

TEST(PackletModelTest, EncodingWritesNullTokenAndNumericStamps) {
    PackletModel model({{"Account", {{"k", {record("001A", 10.5, "Acme")}}}}}, std::nullopt);
    const JSON encoded = model.encode();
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
    EXPECT_EQ(idsOf(PackletModel::allRecordRepresentations(&page.primingRecords(), "Account")),
              (std::vector<std::string>{"A4", "A1", "A2", "A3"}));
    EXPECT_EQ(earlierA->name(), "new name");
    EXPECT_EQ(earlierA->systemModstamp(), Date::fromSecondsSinceReferenceDate(1));
    EXPECT_EQ(PackletModel::allRecordRepresentations(&page.primingRecords(), "Contact").value()[0], laterContact);
}

TEST(PackletModelTest, RecordListsAndUpdatesByType) {
    PackletModel model({{"Account", {{"k", {record("A1", 1), record("A1", 2)}}}}, {"Lead", {}}}, std::nullopt);
    EXPECT_FALSE(PackletModel::allRecordRepresentations(nullptr, "Account"));
    EXPECT_FALSE(PackletModel::allRecordRepresentations(&model.primingRecords(), "Contact"));
    EXPECT_TRUE(PackletModel::allRecordRepresentations(&model.primingRecords(), "Lead").value().empty());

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
