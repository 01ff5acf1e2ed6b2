// A record-list query of 200 stored records through the record data provider, the worker's data
// service, the fixture worker's "graphql" adapter and the encrypted store, beside its floor. Queries of
// both kinds alternate in one run; the counters are the medians (ms) and their ratio.
//
// The floor is the least program that gives the same answer: the same 200 rows read by one raw SQLCipher
// query on the same file with the same key; the rows handed into a bare script context as one JSON text,
// where the fixture worker's own "graphql" adapter script (booted there behind a stand-in bridge) answers;
// its answer taken out as text and read into the provider's answer type with the provider's own reader
// (the "data" object of kestrimo::parseFreeJSONObject). The worker's adapter runs in script, so the rows
// must cross into script and back: a raw read alone is no floor for it. `raw_read_ms` is the floor's
// first part, reported apart.
#include "Dastrel/Sources/SqliteStore/SQLiteResultSet.h"
#include "Dastrel/Sources/SqliteStore/SQLiteStore.h"
#include "Gallowin/Domain/Service/DastrelDataProvider.h"
#include "Gallowin/Domain/Service/GraphQLListQuery.h"
#include "Kestrimo/UVM/FreeJSONText.h"
#include "Platform/Script/ScriptContext.h"
#include "Platform/Script/ScriptValue.h"
#include "TestSupport/WorkerServicesManager.h"
#include "TestSupport/Worker/FixtureRecordWorker.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include "Bench/BareWorkerScript.h"
#include "Bench/BenchTiming.h"
#include "Bench/ProgramMain.h"

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using bench::median;
using Clock = std::chrono::steady_clock;
using Worker = testsupport::FixtureRecordWorker;

constexpr int kRecords = 200;
constexpr int kQueriesPerIteration = 20;
const std::string kKey(32, '\x5A');

std::string recordJSON(int i) {
    const auto id = "001" + std::to_string(100'000 + i);
    return R"({"id":")" + id + R"(","apiName":"Account","fields":{"Name":{"value":"Account )" + std::to_string(i) +
           R"(","displayValue":null},"Rating":{"value":"Hot","displayValue":"Hot"},"Phone":{"value":"555-0100",)"
           R"("displayValue":"555-0100"},"Industry":{"value":"Energy","displayValue":"Energy"}}})";
}

// The same rows straight from SQLCipher: one connection keyed like the store's, one range query per read.
class RawReader {
public:
    explicit RawReader(const std::filesystem::path& file) {
        check(sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr));
        check(sqlite3_key(db_, kKey.data(), static_cast<int>(kKey.size())));
    }
    ~RawReader() { sqlite3_close(db_); }
    RawReader(const RawReader&) = delete;
    RawReader& operator=(const RawReader&) = delete;

    std::vector<std::string> readRecords() {
        sqlite3_stmt* statement = nullptr;
        check(sqlite3_prepare_v2(db_, "SELECT data FROM dastrel_data WHERE key >= ? AND key < ?", -1, &statement,
                                 nullptr));
        sqlite3_bind_text(statement, 1, "UiApi::RecordRepresentation:", -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, "UiApi::RecordRepresentation;", -1, SQLITE_STATIC);
        std::vector<std::string> rows;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
        }
        sqlite3_finalize(statement);
        return rows;
    }

private:
    void check(int code) {
        if (code != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
    }
    sqlite3* db_ = nullptr;
};

// The fixture worker booted in a bare script context behind the bench's stand-in bridge, whose store
// answers every query with the result set the floor hands in.
class BareScriptFloor {
public:
    BareScriptFloor() : context_(platform::script::ScriptContext::create("bench.list-floor")) {
        auto floor = bench::workerFloor(testsupport::WorkerFixture::load());
        floor.texts.insert(floor.texts.begin() + 1, {kStoreStandIn, "benchStore.js"});
        context_->queue()->sync([&] {
            bench::installModuleAnswers(
                *context_, std::make_shared<const std::map<std::string, std::string>>(std::move(floor.moduleAnswers)));
            for (const auto& [script, name] : floor.texts) context_->evaluate(script, name);
            api_ = context_->evaluate("globalThis.benchEnv.dastrelWorkerApi");
            callback_ = platform::script::ScriptValue::makeFunction(
                *context_, "answer", [this](const std::vector<platform::script::ScriptValue>& arguments) {
                    answer_ = arguments.at(0).toJSONText();
                    return platform::script::ScriptValue();
                });
        });
    }

    // The answer text of the "graphql" adapter for `config` over `rows` (one "data" column each).
    std::string answer(std::vector<std::string> rows, const std::string& config) {
        dastrel::SQLiteResultSet resultSet{{"data"}, {}};
        resultSet.rows.reserve(rows.size());
        for (auto& row : rows) resultSet.rows.push_back({dastrel::SQLiteValue::string(std::move(row))});
        return context_->queue()->sync([&] {
            using platform::script::ScriptValue;
            context_->globalObject().setProperty(
                "benchResultSet", ScriptValue::fromJSONText(*context_, dastrel::toJSONText(resultSet)));
            api_.invokeMethodOrThrow("invokeAdapter", {ScriptValue::makeString(*context_, "graphql"),
                                                       ScriptValue::makeString(*context_, config), callback_});
            return answer_.value_or("");
        });
    }

private:
    static constexpr const char* kStoreStandIn =
        "var benchReady = globalThis.onEnvironmentReady;\n"
        "globalThis.onEnvironmentReady = function (env) { globalThis.benchEnv = env; benchReady(env); };\n"
        "globalThis.__cumulex.plugins.DastrelSqliteStore.query = function (sql, params, ok) {\n"
        "  ok(globalThis.benchResultSet); };\n";

    std::shared_ptr<platform::script::ScriptContext> context_;
    platform::script::ScriptValue api_;
    platform::script::ScriptValue callback_;
    std::optional<std::string> answer_;
};

std::size_t edgesOf(const kestrimo::FreeJSONObject& answer) {
    const auto& account = *answer.at("uiapi").objectValue()->at("query").objectValue()->at("Account").objectValue();
    return account.at("edges").arrayValue()->size();
}

// The floor: the raw read, the adapter's script answer and that answer read as the provider reads it; answers
// the edges.
std::size_t queryThroughFloor(RawReader& raw, BareScriptFloor& script, const std::string& config) {
    const auto answer = kestrimo::parseFreeJSONObject(script.answer(raw.readRecords(), config));
    if (!answer) throw std::runtime_error("the floor's answer is not a JSON object");
    const auto data = answer->find("data");
    if (data == answer->end() || !data->second.objectValue()) throw std::runtime_error("the floor's answer has no data");
    return edgesOf(*data->second.objectValue());
}

std::size_t queryThroughProvider(gallowin::DastrelDataProvider& provider, const ravensel::QueryData& query) {
    std::promise<platform::foundation::Result<kestrimo::FreeJSONObject>> answered;
    auto future = answered.get_future();
    provider.query(query, ravensel::RavenselCachePolicy::cacheAndNetwork, std::nullopt,
                   [&answered](auto result) { answered.set_value(std::move(result)); });
    auto result = future.get();
    if (result.isFailure()) throw std::runtime_error(result.error()->description());
    return edgesOf(result.value());
}

void BM_ListQueryBesideFloor(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "data-provider-list-bench";
    std::filesystem::remove_all(folder);
    auto store = dastrel::SQLiteStore::open({folder, dastrel::SQLiteStore::EncryptionOption::key([](auto) {
                                                 return platform::foundation::Data(kKey.begin(), kKey.end());
                                             })});
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < kRecords; ++i)
        rows.emplace_back(Worker::recordKey("001" + std::to_string(100'000 + i)), recordJSON(i));
    Worker::putRows(*store, rows);
    Worker worker(store);
    auto provider = std::make_shared<gallowin::DastrelDataProvider>();
    provider->configureWithService(std::make_shared<testsupport::WorkerServicesManager>(worker.dataService()));
    RawReader raw(folder / dastrel::SQLiteConnection::kDatabaseFileName);
    const ravensel::QueryData query{"Account",
                                    {{"Name", "StringValue"}, {"Rating", "PicklistValue"}, {"Phone", "PhoneValue"}},
                                    kRecords,
                                    std::vector<std::map<std::string, std::string>>{{{"Name", "ASC"}}},
                                    std::nullopt};
    const auto config = nlohmann::ordered_json{{"query", gallowin::graphql::buildQuery(query)},
                                               {"variables", nlohmann::ordered_json::object()}}
                            .dump();
    BareScriptFloor scriptFloor;
    if (queryThroughProvider(*provider, query) != kRecords || raw.readRecords().size() != kRecords ||
        queryThroughFloor(raw, scriptFloor, config) != kRecords) {
        state.SkipWithError("the store does not hold the records");
        return;
    }
    std::vector<double> providerMs, rawMs, floorMs;
    auto timed = [](std::vector<double>& samples, auto work) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(work());
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    };
    for (auto _ : state) {
        for (int i = 0; i < kQueriesPerIteration; ++i) {
            timed(providerMs, [&] { return queryThroughProvider(*provider, query); });
            timed(rawMs, [&] { return raw.readRecords(); });
            timed(floorMs, [&] { return queryThroughFloor(raw, scriptFloor, config); });
        }
    }
    state.counters["provider_ms"] = median(providerMs);
    state.counters["floor_ms"] = median(floorMs);
    state.counters["provider_to_floor"] = median(providerMs) / median(floorMs);
    state.counters["raw_read_ms"] = median(rawMs);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ListQueryBesideFloor)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_PROGRAM_MAIN()
