// The runtime plugin's record primer beside the prefetch it ends in. Both sides run against the fixture
// application's worker booted from the local HTTPS platform server (PrimingStack), whose prefetch fetches
// the records of the quick-action pages from the server, 50 to a batch request.
//
// Primer: 100 record destinations of two object types (50 each), each type with 4 quick actions on the
// server, primed by VSDKRecordPrimer under a new transaction id per run: it fetches the quick actions
// ("All" and "MasterLayout") through the real QuickActionService, builds the 400 page references and
// prefetches them through its PageRefPrefetcher. Floor: the same 400 page references handed straight to
// the worker's prefetch service, waiting for its done. Runs alternate after one warm-up of each; medians
// (ms) and their ratio. Then seven more pairs with the primer under one transaction id throughout, as the
// chunks of one sync are (in_sync_primer_ms and its ratio to the prefetches beside it, in_sync_ratio; goal:
// at most 1.3). The program primes every chunk under its sync's one transaction, so a new transaction's
// quick-action requests are paid once a sync, not once a chunk: `ratio` shows that first chunk's cost.
#include "Bench/BenchTiming.h"
#include "Bench/ProgramMain.h"
#include "Bench/QuickActionsRoute.h"
#include "Corvessa/Prefetch/PrefetchConfig.h"
#include "Corvessa/Prefetch/PrefetchService.h"
#include "Nolvaren/Classes/Domain/Data/VSDKRecordPrimer.h"
#include "Pellimore/Services/QuickActionService/QuickActionService.h"
#include "Platform/Foundation/JSON.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/MainQueueWait.h"
#include "TestSupport/Priming/PrimingStack.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/Record.h"

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

constexpr int kRecordsPerType = 50;
const std::vector<std::string> kTypes{"Account", "Contact"};

std::string recordId(const std::string& type, int i) { return type.substr(0, 3) + "R" + std::to_string(i); }

std::string recordJSON(const std::string& type, const std::string& id) {
    return platform::foundation::JSON{{"id", id},
                                      {"apiName", type},
                                      {"fields", {{"Name", {{"value", "Name " + id}, {"displayValue", nullptr}}}}}}
        .dump();
}

struct Bench {
    Bench() : stack("RecordPrimerBench.") {
        bench::serveQuickActions(stack.server());
        for (const auto& type : kTypes)
            for (int i = 0; i < kRecordsPerType; ++i)
                stack.server().putRecord(recordId(type, i), recordJSON(type, recordId(type, i)));
        stack.boot();
        registry->add({"GallowinManager", 1}, stack.manager());
        quickActions->configure(stack.platformAPI());
        primer = nolvaren::VSDKRecordPrimer::make(nullptr, registry, quickActions, nullptr, {});
        for (const auto& type : kTypes)
            for (int i = 0; i < kRecordsPerType; ++i)
                destinations.push_back(tessaline::Record(recordId(type, i), type, std::nullopt, std::nullopt));
        for (const auto& type : kTypes)
            for (const auto& action : bench::kQuickActionNames)
                for (int i = 0; i < kRecordsPerType; ++i)
                    pageRefs.push_back({"standard__quickAction",
                                        {{"actionName", type + "." + action}},
                                        {{"recordId", recordId(type, i)}, {"objectApiName", type}}});
    }

    double primeOnce(const std::string& transactionID) {
        std::atomic<bool> done{false};
        bool success = false;
        const auto start = std::chrono::steady_clock::now();
        primer->prime(destinations, transactionID, [&](platform::foundation::Result<void> result) {
            success = result.isSuccess();
            done = true;
        });
        testsupport::drainMainUntil([&] { return done.load(); }, std::chrono::minutes(5), "record priming");
        const double seconds = bench::secondsSince(start);
        if (!success) throw std::runtime_error("the record primer failed");
        return seconds;
    }

    double prefetchOnce() {
        std::shared_ptr<corvessa::PrefetchService> service;
        stack.manager()->requestPrefetchService([&](auto found, auto) { service = found; });
        std::atomic<bool> done{false};
        std::atomic<bool> failed{false};
        const auto start = std::chrono::steady_clock::now();
        service->prefetch(pageRefs, corvessa::PrefetchConfig(
                                        [&](const corvessa::PrefetchStatus& status) {
                                            if (status.state == corvessa::PrefetchStatusState::done) done = true;
                                            if (status.state == corvessa::PrefetchStatusState::error ||
                                                status.state == corvessa::PrefetchStatusState::stopped) {
                                                failed = true;
                                                done = true;
                                            }
                                        },
                                        nullptr, 10, std::nullopt, false));
        testsupport::drainMainUntil([&] { return done.load(); }, std::chrono::minutes(5), "prefetch");
        const double seconds = bench::secondsSince(start);
        if (failed) throw std::runtime_error("the prefetch failed");
        return seconds;
    }

    testsupport::PrimingStack stack;
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<pellimore::QuickActionService> quickActions = std::make_shared<pellimore::QuickActionService>();
    std::shared_ptr<nolvaren::VSDKRecordPrimer> primer;
    std::vector<tessaline::AnyDestination> destinations;
    std::vector<corvessa::PageRef> pageRefs;
};

void BM_RecordPrimerAgainstPrefetch(benchmark::State& state) {
    Bench bench;
    bench.primeOnce("bench-0");
    bench.prefetchOnce();
    std::vector<double> primed, prefetched, primedInSync, prefetchedBeside;
    int run = 1;
    for (auto _ : state) {
        for (int i = 0; i < 7; ++i) {
            primed.push_back(bench.primeOnce("bench-" + std::to_string(run++)));
            prefetched.push_back(bench.prefetchOnce());
        }
        // The chunks of one sync share its transaction: the record primer fetches the quick actions of
        // the first and serves the later ones from its cache (which a new transaction would empty).
        bench.primeOnce("bench-sync");
        for (int i = 0; i < 7; ++i) {
            primedInSync.push_back(bench.primeOnce("bench-sync"));
            prefetchedBeside.push_back(bench.prefetchOnce());
        }
    }
    const double primerMs = bench::median(primed) * 1000;
    const double prefetchMs = bench::median(prefetched) * 1000;
    const double inSyncMs = bench::median(primedInSync) * 1000;
    state.counters["primer_ms"] = primerMs;
    state.counters["prefetch_ms"] = prefetchMs;
    state.counters["ratio"] = primerMs / prefetchMs;
    state.counters["in_sync_primer_ms"] = inSyncMs;
    state.counters["in_sync_ratio"] = inSyncMs / (bench::median(prefetchedBeside) * 1000);
    state.counters["page_refs"] = static_cast<double>(bench.pageRefs.size());
}
BENCHMARK(BM_RecordPrimerAgainstPrefetch)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_PROGRAM_MAIN()
