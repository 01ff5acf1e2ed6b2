// Adapter invokes through the data service (shared adapter queue, script context queue, callback
// queue) beside the same script function called directly through the script layer, in one run.
#include "Dastrel/Sources/Core/DataService.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Script/ScriptContext.h"
#include "Platform/Script/ScriptValue.h"

#include "Bench/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using bench::secondsSince;
using platform::script::ScriptContext;
using platform::script::ScriptValue;

constexpr int kCalls = 10'000;

constexpr const char* kLibrary = R"(
var dastrel = {
  invokeAdapter(id, config, callback, context) { callback({data: {id: id, config: config}}); },
};
)";

void BM_AdapterInvokes(benchmark::State& state) {
    auto context = ScriptContext::create("bench.worker");
    ScriptValue library = context->queue()->sync([&] {
        context->evaluate(kLibrary);
        return context->evaluate("dastrel");
    });
    auto service = dastrel::DataService::create(library, nullptr, {});

    double serviceSeconds = 0;
    double directSeconds = 0;
    for (auto _ : state) {
        std::mutex mutex;
        std::condition_variable done;
        int answered = 0;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCalls; ++i) {
            service->invokeAdapter("getRecord", "{\"recordId\":\"001\"}", [&](dastrel::AdapterResult result) {
                benchmark::DoNotOptimize(result.isSuccess());
                std::lock_guard lock(mutex);
                if (++answered == kCalls) done.notify_one();
            });
        }
        {
            std::unique_lock lock(mutex);
            done.wait(lock, [&] { return answered == kCalls; });
        }
        serviceSeconds += secondsSince(start);

        start = std::chrono::steady_clock::now();
        int direct = context->queue()->sync([&] {
            int count = 0;
            auto callback =
                ScriptValue::makeFunction(*context, "callback", [&count](const std::vector<ScriptValue>& arguments) {
                    benchmark::DoNotOptimize(arguments[0].toJSON());
                    ++count;
                    return ScriptValue();
                });
            auto function = library.property("invokeAdapter");
            for (int i = 0; i < kCalls; ++i) {
                function.call({ScriptValue::makeString(*context, "getRecord"),
                               ScriptValue::makeString(*context, "{\"recordId\":\"001\"}"), callback,
                               ScriptValue::makeUndefined(*context)},
                              library);
            }
            return count;
        });
        directSeconds += secondsSince(start);
        if (direct != kCalls) state.SkipWithError("the direct calls were not all answered");
    }
    const double iterations = static_cast<double>(state.iterations());
    const double serviceRate = kCalls * iterations / serviceSeconds;
    const double directRate = kCalls * iterations / directSeconds;
    state.counters["service_calls_per_s"] = serviceRate;
    state.counters["direct_calls_per_s"] = directRate;
    state.counters["direct_to_service_ratio"] = directRate / serviceRate;
}

BENCHMARK(BM_AdapterInvokes)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
