// The source of the current time, injectable so that tests control it.
//
// `now()` is the wall-clock date; `uptime()` is a monotonic reading for deadlines and timers. The
// system clock reads the machine's clocks; a ManualClock stands still until a test sets or advances it,
// and tells its observers (timers waiting on it) each time it moves.
//
// Thread safety: both clocks may be used from any thread.
#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Export.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace platform::foundation {

class PLATFORM_FOUNDATION_EXPORT Clock {
public:
    using Uptime = std::chrono::steady_clock::duration;

    virtual ~Clock() = default;
    virtual Date now() const = 0;
    virtual Uptime uptime() const = 0;

    // Registers a function that runs (on the thread that moved the clock) every time the clock moves by
    // hand. The system clock never calls it. Returns a token for removeObserver.
    virtual std::uint64_t addObserver(std::function<void()> observer);
    virtual void removeObserver(std::uint64_t token);

    // The machine's clocks; lives for the whole process.
    static Clock& system();
    // The same clocks, for objects that share ownership of their clock.
    static std::shared_ptr<Clock> sharedSystem();
};

class PLATFORM_FOUNDATION_EXPORT ManualClock final : public Clock {
public:
    explicit ManualClock(Date start = Date::fromSecondsSince1970(1'700'000'000.0));
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    Date now() const override;
    Uptime uptime() const override;
    std::uint64_t addObserver(std::function<void()> observer) override;
    void removeObserver(std::uint64_t token) override;

    // Moves both readings forward by `delta`, then runs the observers.
    void advance(Uptime delta);
    void advanceSeconds(double seconds);
    // Sets the wall-clock date only (uptime stays), then runs the observers.
    void setNow(Date date);

private:
    void notify();

    mutable std::mutex mutex_;
    Date now_;
    Uptime uptime_{};
    std::uint64_t nextToken_ = 1;
    std::map<std::uint64_t, std::function<void()>> observers_;
};

}  // namespace platform::foundation
