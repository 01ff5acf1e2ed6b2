/*
 * Keeps timers ordered by deadline, measured in uptime of the current clock, and runs each action
 * once that clock reaches it. Due timers leave the map in fireDue, whether the call comes from the
 * timer thread, a clock observer, schedule or setClock. One mutex guards the map, the clock
 * pointer and the observer token, and it is released before actions run.
 */
#include "Platform/Dispatch/Internal/TimerService.h"

#include "Platform/Dispatch/ProcessExit.h"

#include <thread>
#include <vector>

namespace platform::dispatch::internal {

using platform::foundation::Clock;

TimerService& TimerService::shared() {
    // Never destroyed: the timer thread may still be waiting when the process exits.
    static TimerService* service = new TimerService();
    return *service;
}

// Reads clock_ without locking, so callers must hold mutex_.
bool TimerService::followsSystemClock() const { return clock_ == &Clock::system(); }

void TimerService::schedule(Duration delay, std::function<void()> fire) {
    {
        std::lock_guard lock(mutex_);
        timers_.emplace(clock_->uptime() + delay, std::move(fire));
        if (!threadStarted_) {
            threadStarted_ = true;
            std::thread([this] { timerThreadLoop(); }).detach();
        }
        changed_.notify_all();
    }
    // A zero or negative delay is due at once, whichever clock is in use.
    if (delay <= Duration::zero()) fireDue(&clock());
}

void TimerService::setClock(Clock& clock) {
    {
        std::lock_guard lock(mutex_);
        if (clock_ == &clock) return;
        if (observerToken_ != 0) clock_->removeObserver(observerToken_);
        observerToken_ = 0;

        std::multimap<Duration, std::function<void()>> moved;
        auto oldNow = clock_->uptime();
        auto newNow = clock.uptime();
        // Keeps the time left, not the deadline: with 50 due at old uptime 30 and a new uptime of
        // 100, the timer moves to 120. Overdue timers stay overdue and fire below.
        for (auto& [deadline, fire] : timers_) moved.emplace(newNow + (deadline - oldNow), std::move(fire));
        timers_ = std::move(moved);

        clock_ = &clock;
        if (!followsSystemClock()) {
            observerToken_ = clock.addObserver([this, observed = &clock] { fireDue(observed); });
        }
        changed_.notify_all();
    }
    fireDue(&clock);
}

Clock& TimerService::clock() {
    std::lock_guard lock(mutex_);
    return *clock_;
}

void TimerService::fireDue(Clock* expected) {
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(mutex_);
        // An observer of a clock that was replaced meanwhile has nothing to fire.
        if (clock_ != expected) return;
        auto now = clock_->uptime();
        while (!timers_.empty() && timers_.begin()->first <= now) {
            due.push_back(std::move(timers_.begin()->second));
            timers_.erase(timers_.begin());
        }
    }
    // Run without the mutex, so an action may schedule another timer without deadlocking.
    for (auto& fire : due) fire();
}

void TimerService::timerThreadLoop() {
    const ExitWatch watch;
    std::unique_lock lock(mutex_);
    for (;;) {
        // Under another clock a timed wait would mean nothing, so the thread sleeps until
        // notified.
        if (timers_.empty() || !followsSystemClock()) {
            changed_.wait(lock);
            continue;
        }
        auto remaining = timers_.begin()->first - clock_->uptime();
        if (remaining > Duration::zero()) {
            // A new timer or clock may end this wait early, so the loop works everything out
            // again.
            changed_.wait_for(lock, remaining);
            continue;
        }
        Clock* clock = clock_;
        lock.unlock();
        fireDue(clock);
        lock.lock();
    }
}

}  // namespace platform::dispatch::internal
