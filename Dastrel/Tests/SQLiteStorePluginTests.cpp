#include "Dastrel/Sources/SqliteStore/SQLiteStore.h"
#include "Dastrel/Tests/StoreTestSupport.h"
#include "Outside/Cumulex/BridgeBuilder.h"
#include "Outside/Cumulex/RecordingCallback.h"
#include "Outside/Cumulex/TestConnection.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Script/ScriptContext.h"
#include "Platform/Script/ScriptValue.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace dastrel {
namespace {

using outside::cumulex::RecordingCallback;
using outside::cumulex::TestConnection;
using platform::foundation::JSON;
using platform::script::ScriptContext;
using platform::script::ScriptValue;

class SQLiteStorePluginTest : public ::testing::Test {
protected:
    testing::TemporaryFolder folder;
    std::shared_ptr<SQLiteStore> store =
        SQLiteStore::open({folder.path(), testing::keyAndSalt(testing::testKey(), testing::testSalt())});
};

TEST_F(SQLiteStorePluginTest, QueryBindsEachParameterKind) {
    TestConnection connection(*store);
    auto onResult = RecordingCallback::make();
    auto onError = RecordingCallback::make();
    connection.invoke("query", {"SELECT typeof(?1), typeof(?2), ?3, typeof(?4)",
                                JSON::parse(R"(["a", 1.5, true, null])"), onResult, onError});
    ASSERT_TRUE(onResult->waitForCalls());
    EXPECT_EQ(*onResult->lastValue(), JSON::parse(R"json({"columns": ["typeof(?1)", "typeof(?2)", "?3", "typeof(?4)"],
                                  "rows": [["text", "real", 1.0, "null"]]})json"));
    EXPECT_EQ(onError->callCount(), 0u);
}

TEST(SQLiteResultSetTextTest, TextIsTheTextOfTheJSONForm) {
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<SQLiteValue> values{
        SQLiteValue::string(R"({"id":"001","fields":{"Name":{"value":"A \"b\" \\ c","displayValue":null}}})"),
        SQLiteValue::string("bad \xFF byte, control \x01, caf\xC3\xA9"),
        SQLiteValue::string(""),
        SQLiteValue::number(-0.0),
        SQLiteValue::number(9007199254740993.0),
        SQLiteValue::number(1e308),
        SQLiteValue::number(0.1),
        SQLiteValue::number(3.0),
        SQLiteValue::number(std::numeric_limits<double>::quiet_NaN()),
        SQLiteValue::number(infinity),
        SQLiteValue::number(-infinity),
        SQLiteValue::boolean(true),
        SQLiteValue::boolean(false),
        SQLiteValue::null(),
    };
    const std::vector<SQLiteResultSet> cases{
        {},
        {{"data"}, {}},
        {{"key", "data", "z\"column"}, {values, {}, {SQLiteValue::null()}, values}},
    };
    for (const auto& resultSet : cases) {
        EXPECT_EQ(toJSONText(resultSet), platform::foundation::toJSONString(JSON(resultSet)));
    }
}

TEST_F(SQLiteStorePluginTest, MalformedBatchAnswersTheBridgeFailureAndWritesNothing) {
    TestConnection connection(*store);
    auto listener = RecordingCallback::make();
    connection.invoke("registerOnChangedListener", {listener});
    auto onCompletion = RecordingCallback::make();
    // The second operation lacks "context": the whole call fails to decode.
    connection.invoke("batchOperations", {JSON::parse(R"([
                         {"type": "upsert", "table": "dastrel_data", "keyColumn": "key", "conflictColumns": ["key"],
                          "columns": ["key", "data"], "rows": [["a", "{}"]], "context": {}},
                         {"type": "delete", "table": "dastrel_data", "keyColumn": "key", "ids": ["a"]}])"),
                                          onCompletion});
    ASSERT_TRUE(onCompletion->waitForCalls());
    auto failure = *onCompletion->lastValue();
    EXPECT_EQ(failure["code"], "INVALID_ARGUMENTS");
    EXPECT_TRUE(failure["message"].is_string());
    EXPECT_TRUE(testing::runQuery(*store, "SELECT key FROM dastrel_data").result->rows.empty());
    EXPECT_EQ(listener->callCount(), 0u);
}

TEST_F(SQLiteStorePluginTest, ScriptWritesReadsAndHearsChangesThroughTheBridge) {
    auto context = ScriptContext::create("test.store-worker");
    auto bridge = outside::cumulex::BridgeBuilder::createBridge(context, {store});
    auto reports = RecordingCallback::make();
    context->queue()->sync([&] {
        context->globalObject().setProperty(
            "report", ScriptValue::makeFunction(*context, "report", [reports](const std::vector<ScriptValue>& args) {
                reports->send(args.empty() ? std::nullopt : args[0].toJSON());
                return ScriptValue();
            }));
        context->evaluate(R"(
            const store = __cumulex.plugins.DastrelSqliteStore;
            const id = store.registerOnChangedListener(changes => report({changes}));
            report({idLength: id.length});
            store.batchOperations([{
                type: "upsert", table: "dastrel_data", keyColumn: "key", conflictColumns: ["key"],
                columns: ["key", "data", "metadata"],
                rows: [["UiApi::RecordRepresentation:001", "{\"id\":\"001\"}", null]],
                context: {source: "worker"}
            }], error => {
                report({batchError: error === undefined ? null : error});
                store.query("SELECT json_extract(data, '$.id') AS id FROM dastrel_data WHERE key = ?",
                            ["UiApi::RecordRepresentation:001"],
                            result => {
                                report({rows: result.rows});
                                store.unsubscribeOnChangedListener(id);
                                report({unsubscribed: true});
                            },
                            error => report({queryError: error}));
            });
        )",
                          "worker.js");
    });
    // The script's last step is its unsubscribe: the test ends once that has run.
    ASSERT_TRUE(reports->waitForCalls(5));
    EXPECT_EQ(reports->values(), (std::vector<std::optional<JSON>>{
                                     JSON::parse(R"({"idLength": 36})"),
                                     JSON::parse(R"({"changes": [{"type": "upsert", "table": "dastrel_data",
                                                      "keys": ["UiApi::RecordRepresentation:001"],
                                                      "context": {"source": "worker"}}]})"),
                                     JSON::parse(R"({"batchError": null})"),
                                     JSON::parse(R"({"rows": [["001"]]})"),
                                     JSON::parse(R"({"unsubscribed": true})"),
                                 }));
}

}  // namespace
}  // namespace dastrel
