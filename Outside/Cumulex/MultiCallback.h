// A script callback that takes several values per call, e.g. `(id, failure) => ...`: a bound method
// takes it as a parameter like a Callback<T>. Each value is encoded as Callback<T> encodes its one
// value (an empty optional as undefined).
//
// Thread safety: copyable; every operation may be called from any thread.
#pragma once

#include "Outside/Cumulex/Callback.h"
#include "Outside/Cumulex/CallbackChannel.h"
#include "Outside/Cumulex/Export.h"
#include "Outside/Cumulex/ValueCoding.h"

#include <memory>
#include <utility>

namespace outside::cumulex {

template <class... T>
class OUTSIDE_CUMULEX_EXPORT MultiCallback {
public:
    explicit MultiCallback(std::shared_ptr<CallbackChannel> channel) : channel_(std::move(channel)) {}

    void operator()(const T&... values) const { channel_->sendArguments({encodeValue(values)...}); }

private:
    std::shared_ptr<CallbackChannel> channel_;
};

template <class... T>
struct IsCallback<MultiCallback<T...>> : std::true_type {};

}  // namespace outside::cumulex
