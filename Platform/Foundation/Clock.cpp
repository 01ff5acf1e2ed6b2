/*
 * Implements a clock read from the machine and one moved by hand. The manual clock guards its
 * readings and observers with one mutex: a move changes the readings under the lock, releases it,
 * then calls notify(), which copies the observers and runs the copies.
 */
#include "Platform/Foundation/Clock.h"

#include <vector>

namespace platform::foundation {

namespace {

class SystemClock final : public Clock {
public:
    Date now() const override {
        auto since = std::chrono::system_clock::now().time_since_epoch();
        return Date::fromSecondsSince1970(std::chrono::duration<double>(since).count());
    }
    Uptime uptime() const override { return std::chrono::steady_clock::now().time_since_epoch(); }
};

}  // namespace

// Token 0 cannot be mistaken for a ManualClock registration, since those tokens start at 1.
std::uint64_t Clock::addObserver(std::function<void()>) { return 0; }
void Clock::removeObserver(std::uint64_t) {}

Clock& Clock::system() {
    // Never destroyed: threads still running while the process exits read it.
    static auto* clock = new SystemClock();
    return *clock;
}

// The aliasing constructor pairs an empty owner with the raw pointer, so the result is non-null
// yet its use_count() is 0.
std::shared_ptr<Clock> Clock::sharedSystem() {
    // Owns nothing: the system clock is never destroyed.
    return std::shared_ptr<Clock>(std::shared_ptr<Clock>(), &system());
}

ManualClock::ManualClock(Date start) : now_(start) {}

Date ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

Clock::Uptime ManualClock::uptime() const {
    std::lock_guard lock(mutex_);
    return uptime_;
}

std::uint64_t ManualClock::addObserver(std::function<void()> observer) {
    std::lock_guard lock(mutex_);
    auto token = nextToken_++;
    observers_.emplace(token, std::move(observer));
    return token;
}

// An unknown token is ignored. A notify() that has already copied the observer still runs it after
// this returns.
void ManualClock::removeObserver(std::uint64_t token) {
    std::lock_guard lock(mutex_);
    observers_.erase(token);
}

void ManualClock::advance(Uptime delta) {
    {
        // This scope must end before notify(), which locks the same non-recursive mutex.
        std::lock_guard lock(mutex_);
        uptime_ += delta;
        now_ = now_.addingSeconds(std::chrono::duration<double>(delta).count());
    }
    notify();
}

void ManualClock::advanceSeconds(double seconds) {
    // The cast truncates towards zero, dropping any fraction of a steady_clock tick.
    advance(std::chrono::duration_cast<Uptime>(std::chrono::duration<double>(seconds)));
}

void ManualClock::setNow(Date date) {
    {
        std::lock_guard lock(mutex_);
        now_ = date;
    }
    notify();
}

void ManualClock::notify() {
    std::vector<std::function<void()>> observers;
    {
        std::lock_guard lock(mutex_);
        for (auto& [token, observer] : observers_) observers.push_back(observer);
    }
    // Observers run without the lock so that they may read the clock or remove themselves.
    for (auto& observer : observers) observer();
}

}  // namespace platform::foundation
