/*
 * Passes log entries to one process-wide sink and drops them while none is installed. Each record
 * takes its own shared reference under the mutex and calls the sink after unlocking, so a sink may
 * itself log or be replaced during a call and still live until that call ends.
 */
#include "Dastrel/Sources/SqliteStore/StoreLog.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace dastrel {

namespace {

std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const StoreLog::Sink>& sinkSlot() {
    static auto* sink = new std::shared_ptr<const StoreLog::Sink>();  // never destroyed: stores log during exit
    return *sink;
}

std::shared_ptr<const StoreLog::Sink> currentSink() {
    std::lock_guard lock(sinkMutex());
    return sinkSlot();
}

void record(StoreLog::Entry entry) {
    if (auto sink = currentSink()) (*sink)(entry);
}

}  // namespace

void StoreLog::setSink(Sink sink) {
    std::lock_guard lock(sinkMutex());
    // An empty function becomes a null pointer, which enabled() tests and which keeps record()
    // from calling it.
    sinkSlot() = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
}

bool StoreLog::enabled() { return currentSink() != nullptr; }

std::uint64_t StoreLog::makeSignpostID() {
    // Starts at 1 because point events carry 0.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

void StoreLog::event(std::string_view name) { record({Entry::Kind::event, std::string(name), 0, {}}); }

void StoreLog::beginInterval(std::string_view name, std::uint64_t signpostID, std::string message) {
    record({Entry::Kind::intervalBegin, std::string(name), signpostID, std::move(message)});
}

void StoreLog::endInterval(std::string_view name, std::uint64_t signpostID, std::string message) {
    record({Entry::Kind::intervalEnd, std::string(name), signpostID, std::move(message)});
}

}  // namespace dastrel
