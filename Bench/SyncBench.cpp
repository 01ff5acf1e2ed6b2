// The offline sync as the program runs it beside PrimingBench's road, on the same records. Both roads run
// one full sync of the primer over the fixture worker booted from the local HTTPS platform server
// (PrimingStack), N records of each of the program's three object types, the priming list in pages of
// 2,000:
// - the program's road: the primer aggregator holds the runtime plugin's primers, as the program wires
//   them (the quick-action primer, then the record primer). Each chunk of 50 records makes the record
//   primer fetch its type's quick actions (four a type on the server) and prefetch one quick-action page
//   reference per record and quick action through the worker's prefetch service;
// - PrimingBench's road: the aggregator holds the test destination primer, which hands each chunk to the
//   worker's priming service (one batch request and one store write a chunk).
// As in the program, the primer has an instrumentation (so each sync is one transaction, whose quick
// actions the record primer fetches once a type) and the runtime plugin's log lines go to its log file.
// Each sync runs in a new stack (a new data root and store); the roads alternate after one warm-up each.
// Prints the medians of each road's records a second and their ratio (goal: at least 0.5), and for each
// road the requests a record, the bytes written a record (the process's block output, as GNU time counts
// it) and the processor time a record (all threads, the in-process server's too).
//
// The program starts as the host's entry does (Bench/ProgramMain.h).
#include "Bench/BenchTiming.h"
#include "Bench/ProgramMain.h"
#include "Bench/QuickActionsRoute.h"
#include "Almsbury/AggregatorService/DestinationPrimerAggregatorService.h"
#include "Nolvaren/Classes/Domain/Data/VSDKRecordPrimer.h"
#include "Nolvaren/Classes/Domain/VSDKQuickActionPrimer.h"
#include "Nolvaren/Classes/NolvarenLogger.h"
#include "Outside/QuorvaneSDK/QVLogger.h"
#include "Outside/TessalineImplementation/PluginLogger.h"
#include "Pellimore/Services/QuickActionService/QuickActionService.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"
#include "TestSupport/Priming/PrimingStack.h"
#include "Tessaline/PlatformAPI.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <stdexcept>

namespace {

constexpr long kPageSize = 2000;
constexpr int kPairs = 3;
const std::vector<std::string> kTypes{"Account", "Contact", "Opportunity"};

struct Usage {
    double processorSeconds;
    double bytesWritten;
};

Usage usage() {
    rusage now{};
    getrusage(RUSAGE_SELF, &now);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return {seconds(now.ru_utime) + seconds(now.ru_stime), static_cast<double>(now.ru_oublock) * 512};
}

struct Outcome {
    double seconds = 0;
    double requests = 0;
    double bytesWritten = 0;
    double processorSeconds = 0;
};

// The runtime plugin's primers in place of the stack's destination primer, as the program registers them.
struct ProgramPrimers {
    ProgramPrimers(const testsupport::PrimingStack& stack, std::shared_ptr<tessaline::Instrumentation> instrumentation) {
        const auto registry = stack.platformAPI()->serviceProvider();
        const auto aggregator = registry->service<almsbury::DestinationPrimerAggregatorService>(
            almsbury::DestinationPrimerAggregatorService::serviceIdentifier());
        if (!aggregator) throw std::runtime_error("no primer aggregator");
        for (const auto& primer : aggregator->aggregators()) aggregator->remove(primer);
        quickActions->configure(stack.platformAPI());
        quickActionPrimer = std::make_shared<nolvaren::VSDKQuickActionPrimer>(
            registry, std::weak_ptr<skelmira::O11yChildContextProvider>());
        recordPrimer = nolvaren::VSDKRecordPrimer::make(nullptr, registry, quickActions, std::move(instrumentation), {});
        aggregator->add(quickActionPrimer);
        aggregator->add(recordPrimer);
    }

    std::shared_ptr<pellimore::QuickActionService> quickActions = std::make_shared<pellimore::QuickActionService>();
    std::shared_ptr<nolvaren::VSDKQuickActionPrimer> quickActionPrimer;
    std::shared_ptr<nolvaren::VSDKRecordPrimer> recordPrimer;
};

std::size_t primedCount(const quintarel::QuintarelPrimer& primer) {
    std::size_t count = 0;
    for (const auto& [type, records] : primer.primedRecords()->records.get()) count += records.size();
    return count;
}

// One full sync of `perType` records a type in a new stack, through the program's primers or the
// destination primer. Throws std::runtime_error when the sync does not prime every record.
Outcome syncOnce(bool programRoad, long perType) {
    testsupport::PrimingStack stack("SyncBench.");
    // The sync reads none of the harness's logs; kept, they would count towards its work.
    stack.logger()->setKeepsLines(false);
    stack.server().setKeepsRequests(false);
    bench::serveQuickActions(stack.server());
    std::map<std::string, long> counts;
    for (const auto& type : kTypes) counts[type] = perType;
    stack.setRecordSet(counts, kPageSize);
    stack.boot();
    const auto& api = stack.platformAPI();
    const auto instrumentation = std::make_shared<testsupport::RecordingInstrumentation>();
    std::optional<ProgramPrimers> primers;
    if (programRoad) primers.emplace(stack, instrumentation);
    auto primer = quintarel::QuintarelPrimer::make();
    primer->configure(std::make_shared<tessaline::PlatformAPI>(api->user(), api->navigation(), api->network(),
                                                               api->cache(), instrumentation, api->eventing(),
                                                               api->logger(), api->serviceProvider()));

    const auto requestsBefore = stack.server().requestCount();
    const auto before = usage();
    const auto start = std::chrono::steady_clock::now();
    stack.sync(*primer);
    Outcome outcome;
    outcome.seconds = bench::secondsSince(start);
    const auto after = usage();
    outcome.requests = static_cast<double>(stack.server().requestCount() - requestsBefore);
    outcome.bytesWritten = after.bytesWritten - before.bytesWritten;
    outcome.processorSeconds = after.processorSeconds - before.processorSeconds;
    if (primedCount(*primer) != kTypes.size() * static_cast<std::size_t>(perType))
        throw std::runtime_error("the sync did not prime every record");
    return outcome;
}

void BM_ProgramSyncAgainstPrimingSession(benchmark::State& state) {
    outside::quorvanesdk::QVLogger::setInstanceClass(outside::quorvanesdk::QVLogger::kSDKLoggerClass);
    nolvaren::NolvarenLogger::setProvidedLogger(
        std::make_shared<outside::tessalineimplementation::PluginLogger>("Nolvaren"));
    const long perType = state.range(0);
    const double records = static_cast<double>(perType) * static_cast<double>(kTypes.size());
    std::vector<Outcome> program, priming;
    try {
        syncOnce(false, perType);
        syncOnce(true, perType);
        for (auto _ : state) {
            for (int i = 0; i < kPairs; ++i) {
                priming.push_back(syncOnce(false, perType));
                program.push_back(syncOnce(true, perType));
            }
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    const auto medianOf = [&](const std::vector<Outcome>& outcomes, double Outcome::*field) {
        std::vector<double> values;
        for (const auto& outcome : outcomes) values.push_back(outcome.*field / records);
        return bench::median(values);
    };
    const double programRate = 1 / medianOf(program, &Outcome::seconds);
    const double primingRate = 1 / medianOf(priming, &Outcome::seconds);
    state.counters["program_records_per_s"] = programRate;
    state.counters["priming_records_per_s"] = primingRate;
    state.counters["program_to_priming"] = programRate / primingRate;
    state.counters["program_requests_per_record"] = medianOf(program, &Outcome::requests);
    state.counters["priming_requests_per_record"] = medianOf(priming, &Outcome::requests);
    state.counters["program_written_B_per_record"] = medianOf(program, &Outcome::bytesWritten);
    state.counters["priming_written_B_per_record"] = medianOf(priming, &Outcome::bytesWritten);
    state.counters["program_cpu_us_per_record"] = medianOf(program, &Outcome::processorSeconds) * 1e6;
    state.counters["priming_cpu_us_per_record"] = medianOf(priming, &Outcome::processorSeconds) * 1e6;
}
BENCHMARK(BM_ProgramSyncAgainstPrimingSession)->Arg(5'000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCH_PROGRAM_MAIN()
