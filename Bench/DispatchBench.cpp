// The worker pool's hand-offs, each beside the same hand-offs between plain threads that sleep on a
// condition variable until their turn (a blocking hand-off with nothing in between):
// - chains of hops, each block posting the next one to the other of two serial queues, with no work,
//   about 20 µs of it or a 200 µs wait (as for an answer from the network) in each block, one chain or
//   four side by side (BM_QueueHops, BM_ThreadHops);
// - a burst of 10,000 items through a pipeline of three serial queues, each stage working on each item
//   (none, or about 5 µs) and passing it on, as calls pass a service's adapter queue, a script context's
//   queue and a callback queue (BM_QueuePipeline, BM_ThreadPipeline).
// Counters: `hop_us` (wall time per hop of one chain, or per item of the burst) and `cpu_us_per_hop`
// (processor time of the whole process, every thread, per hop): the second shows what idle workers burn
// while they wait for work, and what waking them costs.
#include "Platform/Dispatch/DispatchQueue.h"

#include "Bench/BenchTiming.h"
#include "Bench/ProgramMain.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <latch>
#include <memory>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using platform::dispatch::DispatchQueue;

constexpr int kHopsPerChain = 2'000;
// Rounds of work() that take about 20 µs (and 5 µs) on one core of the development machine. Fixed counts
// rather than ones measured at start, so that runs under different loads do the same work.
constexpr std::int64_t kRounds20us = 5'000;
constexpr std::int64_t kRounds5us = kRounds20us / 4;

// Processor time of every thread of the process so far.
double processCPUSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Arithmetic that the compiler cannot drop, `rounds` times.
std::uint64_t work(std::uint64_t rounds) {
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (std::uint64_t i = 0; i < rounds; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
    }
    benchmark::DoNotOptimize(x);
    return x;
}

// What each block does: `rounds` of work(), then a wait of `pause`.
struct Block {
    std::uint64_t rounds;
    std::chrono::microseconds pause;

    void operator()() const {
        work(rounds);
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
    }
};

// One chain over two serial queues: each block works, then posts the next hop to the other queue.
class QueueChain {
public:
    QueueChain(int index, Block block)
        : queues_{DispatchQueue::makeSerial("bench.chain." + std::to_string(index) + ".a"),
                  DispatchQueue::makeSerial("bench.chain." + std::to_string(index) + ".b")},
          block_(block) {}

    void start(std::latch& done) {
        done_ = &done;
        left_ = kHopsPerChain;
        queues_[0]->async([this] { hop(0); });
    }

private:
    void hop(int side) {
        block_();
        if (--left_ == 0) return done_->count_down();
        const int next = 1 - side;
        queues_[next]->async([this, next] { hop(next); });
    }

    std::shared_ptr<DispatchQueue> queues_[2];
    const Block block_;
    int left_ = 0;  // touched by one hop at a time
    std::latch* done_ = nullptr;
};

// The floor: one chain over two plain threads, each waiting on a condition variable for its turn.
class ThreadChain {
public:
    explicit ThreadChain(Block block) : block_(block) {
        for (int side = 0; side < 2; ++side) threads_.emplace_back([this, side] { run(side); });
    }
    ~ThreadChain() {
        {
            std::lock_guard lock(mutex_);
            quitting_ = true;
        }
        turnChanged_.notify_all();
        for (auto& thread : threads_) thread.join();
    }
    ThreadChain(const ThreadChain&) = delete;
    ThreadChain& operator=(const ThreadChain&) = delete;

    void start(std::latch& done) {
        {
            std::lock_guard lock(mutex_);
            done_ = &done;
            left_ = kHopsPerChain;
            turn_ = 0;
        }
        turnChanged_.notify_all();
    }

private:
    void run(int side) {
        std::unique_lock lock(mutex_);
        for (;;) {
            turnChanged_.wait(lock, [&] { return quitting_ || turn_ == side; });
            if (quitting_) return;
            lock.unlock();
            block_();
            lock.lock();
            if (--left_ == 0) {
                turn_ = -1;
                done_->count_down();
                continue;
            }
            turn_ = 1 - side;
            lock.unlock();
            turnChanged_.notify_all();
            lock.lock();
        }
    }

    const Block block_;
    std::mutex mutex_;
    std::condition_variable turnChanged_;
    int turn_ = -1;
    int left_ = 0;
    bool quitting_ = false;
    std::latch* done_ = nullptr;
    std::vector<std::thread> threads_;
};

// Runs `round` (which returns once its work is done) for each iteration and sets the counters: wall time
// per hop of one chain (`hop_us`) and processor time per hop of all chains (`cpu_us_per_hop`).
template <class Round>
void measure(benchmark::State& state, double hopsPerChain, int chainCount, Round round) {
    double wall = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double cpuBefore = processCPUSeconds();
        const auto start = std::chrono::steady_clock::now();
        round();
        wall += bench::secondsSince(start);
        cpu += processCPUSeconds() - cpuBefore;
    }
    const double hops = static_cast<double>(state.iterations()) * hopsPerChain;
    state.counters["hop_us"] = wall * 1e6 / hops;
    state.counters["cpu_us_per_hop"] = cpu * 1e6 / (hops * chainCount);
    state.SetItemsProcessed(static_cast<std::int64_t>(hops) * chainCount);
}

template <class Chain>
void runChains(benchmark::State& state) {
    const auto chainCount = static_cast<int>(state.range(0));
    const Block block{static_cast<std::uint64_t>(state.range(1)), std::chrono::microseconds(state.range(2))};
    std::vector<std::unique_ptr<Chain>> chains;
    for (int index = 0; index < chainCount; ++index) {
        if constexpr (std::is_same_v<Chain, QueueChain>) {
            chains.push_back(std::make_unique<Chain>(index, block));
        } else {
            chains.push_back(std::make_unique<Chain>(block));
        }
    }
    measure(state, kHopsPerChain, chainCount, [&] {
        std::latch done(chainCount);
        for (auto& chain : chains) chain->start(done);
        done.wait();
    });
}

void BM_QueueHops(benchmark::State& state) { runChains<QueueChain>(state); }
void BM_ThreadHops(benchmark::State& state) { runChains<ThreadChain>(state); }

// {chains, rounds of work a block, µs of waiting a block}
#define HOP_CASES                                                                                          \
    Args({1, 0, 0})->Args({1, kRounds20us, 0})->Args({1, 0, 200})->Args({4, 0, 0})->Args({4, kRounds20us, 0}) \
        ->Args({4, 0, 200})->UseRealTime()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_QueueHops)->HOP_CASES;
BENCHMARK(BM_ThreadHops)->HOP_CASES;

// A burst through a pipeline: the calling thread posts kBurst items to the first of kStages serial
// queues, and each stage works on each item and passes it on to the next.
constexpr int kBurst = 10'000;
constexpr int kStages = 3;

void BM_QueuePipeline(benchmark::State& state) {
    const auto rounds = static_cast<std::uint64_t>(state.range(0));
    std::vector<std::shared_ptr<DispatchQueue>> stages;
    for (int stage = 0; stage < kStages; ++stage) {
        stages.push_back(DispatchQueue::makeSerial("bench.pipeline." + std::to_string(stage)));
    }
    measure(state, kBurst, 1, [&] {
        std::latch done(1);
        int left = kBurst;  // touched by the last stage only
        std::function<void(int)> pass = [&](int stage) {
            if (stage == kStages) {
                if (--left == 0) done.count_down();
                return;
            }
            stages[stage]->async([&pass, stage, rounds] {
                work(rounds);
                pass(stage + 1);
            });
        };
        for (int item = 0; item < kBurst; ++item) pass(0);
        done.wait();
    });
}

// The floor: the same pipeline over plain threads, each taking what waits in its mailbox (a count under
// a mutex, with a condition variable its thread sleeps on) and passing it on.
class ThreadPipeline {
public:
    explicit ThreadPipeline(std::uint64_t rounds) : rounds_(rounds) {
        for (int stage = 0; stage < kStages; ++stage) threads_.emplace_back([this, stage] { run(stage); });
    }
    ~ThreadPipeline() {
        for (auto& box : boxes_) {
            std::lock_guard lock(box.mutex);
            box.quitting = true;
            box.filled.notify_one();
        }
        for (auto& thread : threads_) thread.join();
    }
    ThreadPipeline(const ThreadPipeline&) = delete;
    ThreadPipeline& operator=(const ThreadPipeline&) = delete;

    void burst(std::latch& done) {
        done_ = &done;
        left_ = kBurst;
        for (int item = 0; item < kBurst; ++item) post(0, 1);
    }

private:
    struct Mailbox {
        std::mutex mutex;
        std::condition_variable filled;
        int items = 0;
        bool quitting = false;
    };

    void post(int stage, int items) {
        auto& box = boxes_[stage];
        std::lock_guard lock(box.mutex);
        box.items += items;
        box.filled.notify_one();
    }

    void run(int stage) {
        auto& box = boxes_[stage];
        for (;;) {
            int items = 0;
            {
                std::unique_lock lock(box.mutex);
                box.filled.wait(lock, [&] { return box.quitting || box.items > 0; });
                if (box.quitting) return;
                items = std::exchange(box.items, 0);
            }
            // Item by item, as the queues pass them.
            for (int item = 0; item < items; ++item) {
                work(rounds_);
                if (stage + 1 < kStages) {
                    post(stage + 1, 1);
                } else if (--left_ == 0) {
                    done_->count_down();
                }
            }
        }
    }

    const std::uint64_t rounds_;
    Mailbox boxes_[kStages];
    int left_ = 0;  // touched by the last stage only
    std::latch* done_ = nullptr;
    std::vector<std::thread> threads_;
};

void BM_ThreadPipeline(benchmark::State& state) {
    ThreadPipeline pipeline(static_cast<std::uint64_t>(state.range(0)));
    measure(state, kBurst, 1, [&] {
        std::latch done(1);
        pipeline.burst(done);
        done.wait();
    });
}

// {rounds of work a stage}
BENCHMARK(BM_QueuePipeline)->Arg(0)->Arg(kRounds5us)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreadPipeline)->Arg(0)->Arg(kRounds5us)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_PROGRAM_MAIN()
