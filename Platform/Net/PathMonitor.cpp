/*
 * Turns change notices of a path source into reports on a dispatch queue. A notice calls
 * refresh(), which reads the source and posts report(), which calls the handler. The phase only
 * moves forward, to running and then cancelled, and both steps check it under the mutex. Notices
 * and queued reports hold the state weakly, so late ones do nothing once the monitor is gone.
 */
#include "Platform/Net/PathMonitor.h"

#include <mutex>
#include <optional>
#include <utility>

namespace platform::net {

struct PathMonitor::State : std::enable_shared_from_this<State> {
    enum class Phase { idle, running, cancelled };

    explicit State(std::shared_ptr<PathSource> source) : source(std::move(source)) {}

    // Reads the source; posts a report when the path changed, or always for the first report.
    void refresh(bool firstReport);
    void report(NetworkPath path);

    const std::shared_ptr<PathSource> source;
    mutable std::mutex mutex;  // guards everything below
    Phase phase = Phase::idle;
    std::shared_ptr<dispatch::DispatchQueue> queue;
    UpdateHandler handler;
    NetworkPath path;
    std::optional<std::uint64_t> observer;
};

void PathMonitor::State::refresh(bool firstReport) {
    const NetworkPath now = source->currentPath();
    std::lock_guard lock(mutex);
    // The first report skips the comparison because `path` begins as unsatisfied: a device without
    // a network would otherwise get no report at the start.
    if (phase != Phase::running || (!firstReport && now == path)) return;
    path = now;
    // Posted under the lock, so reports reach the queue in the order the path changed.
    queue->async([weak = weak_from_this(), now] {
        if (auto state = weak.lock()) state->report(now);
    });
}

void PathMonitor::State::report(NetworkPath reported) {
    UpdateHandler current;
    {
        std::lock_guard lock(mutex);
        // Checked again because cancel() may have come between posting and running.
        if (phase != Phase::running) return;
        // Copied so that the handler runs unlocked and stays alive even if it replaces itself.
        current = handler;
    }
    if (current) current(reported);
}

PathMonitor::PathMonitor(std::shared_ptr<PathSource> source) : state_(std::make_shared<State>(std::move(source))) {}

PathMonitor::~PathMonitor() { cancel(); }

void PathMonitor::start(std::shared_ptr<dispatch::DispatchQueue> queue) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->phase != State::Phase::idle) return;
        // Set before the observer is added, since refresh() drops notices that come in any other
        // phase.
        state_->phase = State::Phase::running;
        state_->queue = std::move(queue);
    }
    const auto token = state_->source->addObserver([weak = std::weak_ptr<State>(state_)] {
        if (auto state = weak.lock()) state->refresh(false);
    });
    bool cancelled;
    {
        std::lock_guard lock(state_->mutex);
        // cancel() may have run while the lock was free. It found no token to remove then, so
        // start() must remove the observer itself.
        cancelled = state_->phase != State::Phase::running;
        if (!cancelled) state_->observer = token;
    }
    if (cancelled) {
        state_->source->removeObserver(token);
        return;
    }
    state_->refresh(true);
}

void PathMonitor::setPathUpdateHandler(UpdateHandler handler) {
    std::lock_guard lock(state_->mutex);
    state_->handler = std::move(handler);
}

void PathMonitor::cancel() {
    std::optional<std::uint64_t> observer;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->phase == State::Phase::cancelled) return;
        state_->phase = State::Phase::cancelled;
        // Taking the token out under the lock leaves it to one caller to remove.
        observer = std::exchange(state_->observer, std::nullopt);
    }
    // Outside the lock: a system source waits here for a change notice that may need the lock.
    if (observer) state_->source->removeObserver(*observer);
}

NetworkPath PathMonitor::currentPath() const {
    std::lock_guard lock(state_->mutex);
    return state_->path;
}

}  // namespace platform::net
