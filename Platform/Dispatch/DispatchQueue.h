// A labelled queue of blocks: serial (one block at a time, in order) or concurrent (blocks run side by
// side, barrier blocks run alone), plus the main queue and the shared global queues.
//
// Blocks of serial and concurrent queues run on the process's bounded worker pool. Blocks of the main
// queue run only when the owner of the main thread drains it (see MainQueue.h). A queue stays alive
// while blocks or timers for it are pending.
//
// A `sync` block runs on the calling thread once the queue lets it (after the blocks enqueued before
// it, alone on a serial queue or for a barrier); the main queue runs it on the draining thread.
// Calling `sync` onto a queue from a block already running on it (directly or through nested sync
// calls) would deadlock: it throws std::logic_error instead.
//
// Thread safety: every operation may be called from any thread.
#pragma once

#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Dispatch/Export.h"
#include "Platform/Dispatch/QualityOfService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace platform::dispatch {

class PLATFORM_DISPATCH_EXPORT DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    using Block = std::function<void()>;
    enum class Kind { serial, concurrent, main };

    // A new serial queue, e.g. makeSerial("com.quorvane.data.service.callback-queue").
    static std::shared_ptr<DispatchQueue> makeSerial(std::string label,
                                                     QualityOfService qos = QualityOfService::standard);
    // A new concurrent queue; barrier blocks make it exclusive for their duration.
    static std::shared_ptr<DispatchQueue> makeConcurrent(std::string label,
                                                         QualityOfService qos = QualityOfService::standard);
    // The shared concurrent queue of a quality-of-service class (the same object on every call).
    static std::shared_ptr<DispatchQueue> global(QualityOfService qos = QualityOfService::standard);
    // The main queue, labelled "main"; see MainQueue.h for how its blocks run.
    static std::shared_ptr<DispatchQueue> main();

    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;
    ~DispatchQueue();

    const std::string& label() const;
    Kind kind() const;
    QualityOfService qualityOfService() const;

    // True while the calling thread runs a block of this queue, including a sync block and a block of
    // the main queue run by drain().
    bool isCurrent() const;

    // Enqueues `block` and returns at once.
    void async(Block block);
    // Enqueues `block` as a barrier: it starts when every earlier block has finished and nothing else
    // starts until it has finished. On a serial queue this is the same as async.
    void asyncBarrier(Block block);
    // Enqueues `block` once `delay` has passed on the dispatch clock (see DispatchClock.h).
    void asyncAfter(Duration delay, Block block);

    // Runs `fn` on the queue's behalf and returns (a copy of) its result; exceptions reach the caller.
    // REQUIRES: the caller is not running on this queue (else throws std::logic_error). A sync onto the
    // main queue from another thread returns only when the main queue is drained.
    template <class F>
    auto sync(F&& fn) -> std::decay_t<std::invoke_result_t<F&>> {
        return runSync(std::forward<F>(fn), false);
    }
    // Like sync, run as a barrier: alone, after every earlier block.
    template <class F>
    auto syncBarrier(F&& fn) -> std::decay_t<std::invoke_result_t<F&>> {
        return runSync(std::forward<F>(fn), true);
    }

private:
    class Impl;
    friend class MainQueue;
    struct Token {};

public:
    DispatchQueue(Token, std::string label, Kind kind, QualityOfService qos);

private:
    template <class F>
    auto runSync(F&& fn, bool barrier) -> std::decay_t<std::invoke_result_t<F&>> {
        using R = std::decay_t<std::invoke_result_t<F&>>;
        if constexpr (std::is_void_v<R>) {
            syncBlock([&fn] { fn(); }, barrier);
        } else {
            std::optional<R> result;
            syncBlock([&fn, &result] { result.emplace(fn()); }, barrier);
            return std::move(*result);
        }
    }
    void syncBlock(const std::function<void()>& fn, bool barrier);

    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::dispatch
