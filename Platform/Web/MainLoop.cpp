#include "Platform/Web/MainLoop.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Web/Internal/MainThread.h"

#include <glib.h>

#include <atomic>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace platform::web {

using dispatch::DispatchQueue;
using dispatch::MainQueue;

namespace {

// One drain is scheduled at a time, however many blocks are posted meanwhile.
std::atomic<bool> drainScheduled{false};
// The exception of the last main queue block that threw, until runUntil() rethrows it (main thread only).
std::exception_ptr blockException;

void scheduleDrain();

gboolean drainMainQueue(gpointer) {
    drainScheduled.store(false);
    // Inside a main queue block the outer drain runs the new blocks once the block returns.
    if (DispatchQueue::main()->isCurrent()) return G_SOURCE_REMOVE;
    try {
        MainQueue::drain();
    } catch (...) {
        blockException = std::current_exception();
        if (MainQueue::pendingCount() > 0) scheduleDrain();
    }
    return G_SOURCE_REMOVE;
}

void scheduleDrain() {
    if (!drainScheduled.exchange(true)) g_idle_add_full(G_PRIORITY_DEFAULT, drainMainQueue, nullptr, nullptr);
}

void rethrowBlockException() {
    if (!blockException) return;
    auto exception = std::exchange(blockException, nullptr);
    std::rethrow_exception(exception);
}

// A GLib timeout that marks itself expired; removed when it goes before expiring.
class SafetyTimer {
public:
    explicit SafetyTimer(std::chrono::milliseconds limit)
        : id_(g_timeout_add(static_cast<guint>(limit.count()), markExpired, &expired_)) {}
    ~SafetyTimer() {
        if (!expired_) g_source_remove(id_);
    }
    SafetyTimer(const SafetyTimer&) = delete;
    SafetyTimer& operator=(const SafetyTimer&) = delete;

    bool expired() const { return expired_; }

private:
    static gboolean markExpired(gpointer expired) {
        *static_cast<bool*>(expired) = true;
        return G_SOURCE_REMOVE;
    }

    bool expired_ = false;
    guint id_;
};

}  // namespace

MainLoop::MainLoop() {
    internal::requireMainThread("MainLoop");
    MainQueue::setWakeUpHandler(scheduleDrain);
    if (MainQueue::pendingCount() > 0) scheduleDrain();
}

MainLoop::~MainLoop() { MainQueue::setWakeUpHandler(nullptr); }

bool MainLoop::runUntil(const std::function<bool()>& predicate, std::chrono::milliseconds safetyLimit) {
    internal::requireMainThread("MainLoop::runUntil");
    if (DispatchQueue::main()->isCurrent()) throw std::logic_error("MainLoop::runUntil inside a main queue block");
    SafetyTimer timer(safetyLimit);
    bool satisfied = predicate();
    while (!satisfied && !timer.expired()) {
        g_main_context_iteration(nullptr, TRUE);
        rethrowBlockException();
        satisfied = predicate();
    }
    return satisfied;
}

}  // namespace platform::web
