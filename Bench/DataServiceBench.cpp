// Adapter invokes through the data service (shared adapter queue, script context queue, callback
// queue) beside its floor, in one run: 10,000 calls made from the benchmark's thread, each answered once.
//
// The floor is the least program that answers a call made off the script's queue on a callback queue:
// each call posted to the script context's queue, the same script function called there with a native
// callback that takes its answer's JSON and posts it to a serial callback queue, which counts it. Two
// hand-offs a call, as no caller on another thread can do with fewer; the service's own third hop (its
// shared adapter queue, which bounds the calls in flight) and its bookkeeping are what the ratio shows.
#include "Dastrel/Sources/Core/DataService.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Script/ScriptContext.h"
#include "Platform/Script/ScriptValue.h"

#include "Bench/BenchTiming.h"
#include "Bench/ProgramMain.h"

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
    const ScriptValue function = context->queue()->sync([&] { return library.property("invokeAdapter"); });
    const auto callbacks = platform::dispatch::DispatchQueue::makeSerial("bench.floor.callbacks");

    double serviceSeconds = 0;
    double floorSeconds = 0;
    std::mutex mutex;
    std::condition_variable done;
    int answered = 0;
    // The floor's callback: the answer's JSON handed to the callback queue, which counts it.
    const ScriptValue callback = context->queue()->sync([&] {
        return ScriptValue::makeFunction(*context, "callback", [&](const std::vector<ScriptValue>& arguments) {
            callbacks->async([&, answer = arguments.at(0).toJSON()] {
                benchmark::DoNotOptimize(answer.has_value());
                std::lock_guard lock(mutex);
                if (++answered == kCalls) done.notify_one();
            });
            return ScriptValue();
        });
    });
    for (auto _ : state) {
        {
            std::lock_guard lock(mutex);
            answered = 0;
        }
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

        {
            std::lock_guard lock(mutex);
            answered = 0;
        }
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCalls; ++i) {
            context->queue()->async([&] {
                function.call({ScriptValue::makeString(*context, "getRecord"),
                               ScriptValue::makeString(*context, "{\"recordId\":\"001\"}"), callback,
                               ScriptValue::makeUndefined(*context)},
                              library);
            });
        }
        {
            std::unique_lock lock(mutex);
            done.wait(lock, [&] { return answered == kCalls; });
        }
        floorSeconds += secondsSince(start);
    }
    const double iterations = static_cast<double>(state.iterations());
    const double serviceRate = kCalls * iterations / serviceSeconds;
    const double floorRate = kCalls * iterations / floorSeconds;
    state.counters["service_calls_per_s"] = serviceRate;
    state.counters["floor_calls_per_s"] = floorRate;
    state.counters["service_to_floor"] = serviceSeconds / floorSeconds;  // time a call takes, service over floor
}

BENCHMARK(BM_AdapterInvokes)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCH_PROGRAM_MAIN()
