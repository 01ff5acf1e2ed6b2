// The primer's save of its primed notes after each chunk of a full sync, beside encoding the whole map at
// once: 5,000 notes of each of three object types arrive in chunks of 50, one type after the other, each
// chunk's notes put in at random places of its type's list (the list is kept newest first, and a chunk's
// records are spread over it); after each chunk the store saves the map into an in-memory cache, and the
// baseline encodes the same map with the JSON writer and saves it into another. The two alternate on the
// same map after every chunk. Prints the medians of each over the sync's last 100 chunks (9,950 to 15,000
// notes held), their ratio (store to whole), and each side's total over the sync.
#include "Bench/BenchTiming.h"
#include "Bench/ProgramMain.h"
#include "Platform/Foundation/JSON.h"
#include "Quintarel/Classes/Presentation/Download/PrimedRecordsStore.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kTypes = 3;
constexpr int kPerType = 5000;
constexpr int kChunk = 50;
constexpr int kLastChunks = 100;

quintarel::PrimedRecordModel noteFor(int type, int index) {
    const auto n = std::to_string(type * kPerType + index);
    return {"a0" + std::string(15 - n.size(), '0') + n, "Company " + n + " Ltd", "Lyon Street " + n,
            platform::foundation::Date::fromSecondsSinceReferenceDate(736'000'000.0 + index * 1.5)};
}

void BM_SavesOfASyncAgainstWholeEncoding(benchmark::State& state) {
    std::vector<double> store, whole;
    double storeTotal = 0;
    double wholeTotal = 0;
    for (auto _ : state) {
        const auto clock = std::make_shared<platform::foundation::ManualClock>();
        const auto storeCache = std::make_shared<testsupport::InMemoryCache>();
        const auto wholeCache = std::make_shared<testsupport::InMemoryCache>();
        quintarel::PrimedRecordsStore primedStore(storeCache, clock);
        quintarel::PrimedRecordMap records;
        std::mt19937 random(7);
        const int chunks = kTypes * kPerType / kChunk;
        for (int chunk = 0; chunk < chunks; ++chunk) {
            const int type = chunk * kChunk / kPerType;
            auto& notes = records["Type" + std::to_string(type)];
            for (int i = 0; i < kChunk; ++i) {
                const auto at = std::uniform_int_distribution<std::size_t>(0, notes.size())(random);
                notes.insert(notes.begin() + static_cast<long>(at), noteFor(type, static_cast<int>(notes.size())));
            }
            auto start = std::chrono::steady_clock::now();
            primedStore.save(records);
            const double storeSeconds = bench::secondsSince(start);
            start = std::chrono::steady_clock::now();
            wholeCache->save(platform::foundation::toJSONString(platform::foundation::JSON{{"records", records}}),
                             quintarel::PrimedRecordsStore::kCacheKey);
            const double wholeSeconds = bench::secondsSince(start);
            storeTotal += storeSeconds;
            wholeTotal += wholeSeconds;
            if (chunk >= chunks - kLastChunks) {
                store.push_back(storeSeconds);
                whole.push_back(wholeSeconds);
            }
        }
        if (storeCache->load(quintarel::PrimedRecordsStore::kCacheKey) !=
            wholeCache->load(quintarel::PrimedRecordsStore::kCacheKey)) {
            state.SkipWithError("the store's text differs from the whole encoding");
            return;
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["store_ms_per_save"] = bench::median(store) * 1e3;
    state.counters["whole_ms_per_save"] = bench::median(whole) * 1e3;
    state.counters["store_to_whole"] = bench::median(store) / bench::median(whole);
    state.counters["store_s_per_sync"] = storeTotal / iterations;
    state.counters["whole_s_per_sync"] = wholeTotal / iterations;
}
BENCHMARK(BM_SavesOfASyncAgainstWholeEncoding)->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace

BENCH_PROGRAM_MAIN()
