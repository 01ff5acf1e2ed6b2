// A callback channel for tests: records every call's value and lets a test wait for calls that arrive
// from other threads.
//
// Thread safety: every operation may be called from any thread.
#pragma once

#include "Outside/Cumulex/CallbackChannel.h"
#include "Outside/Cumulex/Export.h"
#include "Outside/Cumulex/ValueCoding.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace outside::cumulex {

class OUTSIDE_CUMULEX_EXPORT RecordingCallback : public CallbackChannel {
public:
    static std::shared_ptr<RecordingCallback> make() { return std::make_shared<RecordingCallback>(); }

    void send(std::optional<platform::foundation::JSON> value) override;

    // The values of the calls so far, in order; nothing stands for undefined.
    std::vector<std::optional<platform::foundation::JSON>> values() const;
    std::size_t callCount() const;
    // The value of the last call. Throws std::logic_error when there was no call.
    std::optional<platform::foundation::JSON> lastValue() const;
    // The last value decoded as T (see ValueCoding.h).
    template <class T>
    T lastValueAs() const {
        return decodeValue<T>(lastValue());
    }

    // Waits until at least `count` calls have arrived; false when `timeout` passed first.
    bool waitForCalls(std::size_t count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<std::optional<platform::foundation::JSON>> values_;
};

}  // namespace outside::cumulex
