// The part of a recorded or live subscription that ends it: one readable and writable optional closure.
//
// Thread safety: implementations guard the closure themselves.
#pragma once

#include "Dastrel/Export.h"

#include <functional>

namespace dastrel {

class DASTREL_EXPORT BatchUnsubscribable {
public:
    virtual ~BatchUnsubscribable() = default;

    // The closure that ends the subscription; empty when there is none.
    virtual std::function<void()> unsubscribe() const = 0;
    virtual void setUnsubscribe(std::function<void()> closure) = 0;
};

}  // namespace dastrel
