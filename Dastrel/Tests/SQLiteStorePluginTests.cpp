/*
 * Checks the store as a bridge plugin, and the text forms of results and batches. The fixture
 * tests open a store in a temporary folder and call it by method name, from a test connection or a
 * script, and wait for their recording callbacks before they assert. The tests without the fixture
 * hold a direct route to or from text against the route through a JSON value and demand the same
 * outcome. sameBatch decides there whether two batches are equal.
 */
#include "Dastrel/Sources/SqliteStore/SQLiteOperationText.h"
#include "Dastrel/Sources/SqliteStore/SQLiteStore.h"
#include "Dastrel/Tests/StoreTestSupport.h"
#include "Outside/Cumulex/BridgeBuilder.h"
#include "Outside/Cumulex/RecordingCallback.h"
#include "Outside/Cumulex/TestConnection.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Script/ScriptContext.h"
#include "Platform/Script/ScriptValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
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
    // Declared before the store, because the store's initializer reads its path; members go in
    // reverse order, so the store is also gone before the folder.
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
    // The raw string needs the json delimiter, since the column name typeof(?1) followed by a
    // quote would end a plain one. SQLite has no boolean storage, so true was bound as a number
    // and reads back as 1.0.
    EXPECT_EQ(*onResult->lastValue(), JSON::parse(R"json({"columns": ["typeof(?1)", "typeof(?2)", "?3", "typeof(?4)"],
                                  "rows": [["text", "real", 1.0, "null"]]})json"));
    EXPECT_EQ(onError->callCount(), 0u);
}

TEST(SQLiteResultSetTextTest, TextIsTheTextOfTheJSONForm) {
    const double infinity = std::numeric_limits<double>::infinity();
    // Values where two writers could easily differ. 9007199254740993 is 2^53 + 1, which a double
    // cannot hold, so the literal is already 9007199254740992 here. The byte FF is not valid
    // UTF-8, and NaN and the infinities have no JSON number; the test asks just that both routes
    // agree on them.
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
    // No columns at all, a column without rows, and a column name with a quote in it. In the third
    // the rows hold 14, 0, 1 and 14 values under three columns, so the writer has to go by each
    // row's own length.
    const std::vector<SQLiteResultSet> cases{
        {},
        {{"data"}, {}},
        {{"key", "data", "z\"column"}, {values, {}, {SQLiteValue::null()}, values}},
    };
    for (const auto& resultSet : cases) {
        EXPECT_EQ(toJSONText(resultSet), platform::foundation::toJSONString(JSON(resultSet)));
    }
}

// Whether two batches hold the same operations, numbers compared bit for bit (so -0.0 differs from 0.0).
bool sameBatch(const std::vector<SQLiteOperation>& a, const std::vector<SQLiteOperation>& b) {
    auto sameValues = [](const std::vector<SQLiteValue>& x, const std::vector<SQLiteValue>& y) {
        // The sizes are compared first because this form of std::equal reads as many elements from
        // y as x has, and would run past the end of a shorter y.
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](const auto& v, const auto& w) {
                   // Anything but a pair of numbers goes to the ordinary comparison. For two
                   // numbers the bits decide, so a NaN equals one with the same bits, which ==
                   // would deny.
                   if (v.kind() != SQLiteValue::Kind::number || w.kind() != SQLiteValue::Kind::number) return v == w;
                   return std::bit_cast<std::uint64_t>(v.numberValue()) ==
                          std::bit_cast<std::uint64_t>(w.numberValue());
               });
    };
    auto sameContext = [&](const SQLiteContext& x, const SQLiteContext& y) {
        std::vector<SQLiteValue> xs, ys;
        for (const auto& [key, value] : x) xs.push_back(value);
        for (const auto& [key, value] : y) ys.push_back(value);
        return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                          [](const auto& p, const auto& q) { return p.first == q.first; }) &&
               sameValues(xs, ys);
    };
    auto sameOperation = [&](const SQLiteOperation& x, const SQLiteOperation& y) {
        // Operations of different kinds differ at once. This also makes the std::get calls on y
        // below valid, which would throw on another alternative.
        if (x.index() != y.index()) return false;
        if (const auto* upsert = std::get_if<SQLiteUpsert>(&x)) {
            const auto& other = std::get<SQLiteUpsert>(y);
            return upsert->table == other.table && upsert->keyColumn == other.keyColumn &&
                   upsert->conflictColumns == other.conflictColumns && upsert->columns == other.columns &&
                   std::equal(upsert->rows.begin(), upsert->rows.end(), other.rows.begin(), other.rows.end(),
                              sameValues) &&
                   sameContext(upsert->context, other.context);
        }
        const auto& remove = std::get<SQLiteDelete>(x);
        const auto& other = std::get<SQLiteDelete>(y);
        return remove.table == other.table && remove.keyColumn == other.keyColumn &&
               sameValues(remove.ids, other.ids) && sameContext(remove.context, other.context);
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameOperation);
}

// A batch read straight from text is the batch decoded from the parsed value; text the decoding refuses
// fails with the same message. The plain form is read directly, not through the parsed value.
TEST(SQLiteOperationTextTest, ReadsWhatDecodingTheParsedValueReads) {
    using Batch = std::vector<SQLiteOperation>;
    // An upsert left open right after the name of its rows member: each case that uses it puts a
    // bracket in front, then appends the rows and the closing brace and bracket.
    const std::string upsert =
        R"({"type":"upsert","table":"dastrel_data","keyColumn":"key","conflictColumns":["key"],)"
        R"("columns":["key","data","metadata"],"context":{"source":"worker"},"rows":)";
    struct Case {
        std::string text;
        bool plain;  // read directly
    };
    // The plain cases cover escapes, members in another order, repeated members such as a second
    // table and ids, rows of unequal length and the largest signed and unsigned 64-bit integers.
    // The last case passes the length 6 because a NUL sits in the middle: without it the text
    // would end at [], which is a plain empty batch.
    const Case cases[] = {
        {"[]", true},
        {"[" + upsert +
             R"([["UiApi::RecordRepresentation:001","{\"id\":\"001\",\"n\":\"caf\u00e9 \\\" \\\\\"}",null]]}])",
         true},
        {"[" + upsert + R"([["a",-0,-0.0,7,1.5,9223372036854775807,18446744073709551615,1e308,true,false,null],[]]}])",
         true},
        {R"([{"context":{"a":1,"a":"last","b":null,"c":true},"ids":["x",2],"keyColumn":"key","table":"t",)"
         R"("type":"delete"}])",
         true},
        {R"([{"type":"delete","table":"t","keyColumn":"k","ids":[],"context":{},"table":"u","ids":["y"]}])", true},
        {"[" + upsert + R"([["a"]]},{"type":"delete","table":"t","keyColumn":"k","ids":[1],"context":{}}])", true},
        // Read through the parsed value: members the reader leaves to from_json.
        {R"([{"type":"delete","table":"t","keyColumn":"k","ids":[1],"context":{},"extra":{"x":[1]}}])", false},
        {R"([{"type":"delete","table":"t","keyColumn":"k","ids":[1],"context":{},"rows":5}])", false},
        // Refused by from_json.
        {R"([{"type":"delete","table":"t","keyColumn":"k","ids":[1]}])", false},
        {R"([{"type":"merge","table":"t","keyColumn":"k","ids":[1],"context":{}}])", false},
        {R"([{"type":"delete","table":7,"keyColumn":"k","ids":[1],"context":{}}])", false},
        {R"([{"type":"delete","table":"t","keyColumn":"k","ids":[[1]],"context":{}}])", false},
        {R"([{"type":"delete","table":"t","keyColumn":"k","ids":[1],"context":{"a":{}}}])", false},
        {"[" + upsert + R"(["a"]}])", false},
        {"[" + upsert + R"([[{"a":1}]]}])", false},
        {R"([["delete"]])", false},
        {R"({"type":"delete"})", false},
        {R"("text")", false},
        {"null", false},
        {std::string("[]\0[1]", 6), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto direct = fromJSONText(c.text, std::type_identity<Batch>());
        EXPECT_EQ(direct.has_value(), c.plain);
        // The reference outcome: either the batch decoded from the parsed value, or the message of
        // the error that refused it.
        std::optional<Batch> decoded;
        std::string failure;
        try {
            decoded = outside::cumulex::decodeValue<Batch>(platform::foundation::parseJSON(c.text));
        } catch (const outside::cumulex::CumulexError& error) {
            failure = error.description();
        }
        try {
            // decodeText has to end the same way for plain and other texts alike. If it returns,
            // the reference must hold a batch too, which is asserted before it is dereferenced.
            const auto read = outside::cumulex::decodeText<Batch>(c.text);
            ASSERT_TRUE(decoded);
            EXPECT_TRUE(sameBatch(read, *decoded));
        } catch (const outside::cumulex::CumulexError& error) {
            EXPECT_FALSE(decoded);
            EXPECT_EQ(error.description(), failure);
        }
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
    // The first operation is sound by itself and would have written the key a, so an empty table
    // shows that the flaw in the second stopped both.
    EXPECT_TRUE(testing::runQuery(*store, "SELECT key FROM dastrel_data").result->rows.empty());
    EXPECT_EQ(listener->callCount(), 0u);
}

TEST_F(SQLiteStorePluginTest, ScriptWritesReadsAndHearsChangesThroughTheBridge) {
    auto context = ScriptContext::create("test.store-worker");
    auto bridge = outside::cumulex::BridgeBuilder::createBridge(context, {store});
    auto reports = RecordingCallback::make();
    context->queue()->sync([&] {
        // report must exist before the script is evaluated, since the script calls it while it is
        // still being evaluated.
        context->globalObject().setProperty(
            "report", ScriptValue::makeFunction(*context, "report", [reports](const std::vector<ScriptValue>& args) {
                reports->send(args.empty() ? std::nullopt : args[0].toJSON());
                return ScriptValue();
            }));
        // The steps are nested so that each starts when the one before has answered: batch, query,
        // unsubscribe. An absent error is turned into null, which gives the report a value to
        // compare. The raw C++ string keeps the backslashes, so it is the script that unescapes
        // the quotes in the record's JSON.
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
    // The order counts: the change list is expected before the batch's own completion. The row is
    // ["001"] because json_extract takes the id out of the stored text.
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
