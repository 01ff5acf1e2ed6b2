// A script callback handed to a bound method: call it with a value, from any thread, any number of
// times (a listener); the bridge carries each call to the script on its context's queue.
//
// Ownership: a Callback holds its channel, which holds a protected reference to the script function
// but not its context. Holding a Callback (in a listener table, say) therefore never keeps a context
// alive; once the context is gone, calls do nothing. Releasing the last copy releases the function on
// its context's queue.
//
// Thread safety: copyable; every operation may be called from any thread.
#pragma once

#include "Outside/Cumulex/CallbackChannel.h"
#include "Outside/Cumulex/Export.h"
#include "Outside/Cumulex/ValueCoding.h"

#include <memory>
#include <utility>

namespace outside::cumulex {

template <class T>
class OUTSIDE_CUMULEX_EXPORT Callback {
public:
    explicit Callback(std::shared_ptr<CallbackChannel> channel) : channel_(std::move(channel)) {}

    // Encodes `value` (an empty optional as undefined) and delivers it. Throws what to_json throws.
    // A type with a JSON text writer (HasJSONText) goes as that text.
    void operator()(const T& value) const {
        if constexpr (HasJSONText<T>::value) {
            channel_->sendJSONText(toJSONText(value));
        } else {
            channel_->send(encodeValue(value));
        }
    }

private:
    std::shared_ptr<CallbackChannel> channel_;
};

// A callback called with no argument (script sees undefined).
template <>
class OUTSIDE_CUMULEX_EXPORT Callback<void> {
public:
    explicit Callback(std::shared_ptr<CallbackChannel> channel) : channel_(std::move(channel)) {}
    void operator()() const { channel_->send(std::nullopt); }

private:
    std::shared_ptr<CallbackChannel> channel_;
};

template <class T>
struct IsCallback : std::false_type {};
template <class T>
struct IsCallback<Callback<T>> : std::true_type {};

}  // namespace outside::cumulex
