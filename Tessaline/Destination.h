// A navigation target handed between plugins, their routers and the host navigator, and the holder
// through which one destination keeps a copy of another.
//
// Every destination knows its organisation and the destination from which it was derived (`original`).
// Concrete destinations (ObjectHome, Record, Link, ...) are copyable values; `AnyDestination` holds a
// copy of one of any kind. Copies of an AnyDestination share one immutable destination, so copying is
// cheap and nothing reachable through it can change.
//
// Thread safety: destinations are values; an AnyDestination may be read from any thread.
#pragma once

#include "Tessaline/Export.h"
#include "Tessaline/Org.h"

#include <memory>
#include <optional>

namespace tessaline {

class Destination;

// A copy of a destination of any kind, or nothing.
class TESSALINE_EXPORT AnyDestination {
public:
    // Nothing.
    AnyDestination() = default;
    AnyDestination(std::nullopt_t) {}
    // A copy of `destination`, with its dynamic type.
    AnyDestination(const Destination& destination);

    bool has_value() const { return destination_ != nullptr; }
    explicit operator bool() const { return has_value(); }

    // REQUIRES: has_value().
    const Destination& operator*() const { return *destination_; }
    const Destination* operator->() const { return destination_.get(); }
    // The destination held, or null.
    const Destination* get() const { return destination_.get(); }

    // The destination held as a `T`; null when nothing is held or it is of another kind.
    template <class T>
    const T* as() const {
        return dynamic_cast<const T*>(destination_.get());
    }

private:
    std::shared_ptr<const Destination> destination_;
};

class TESSALINE_EXPORT Destination {
public:
    virtual ~Destination() = default;

    // The organisation the destination belongs to.
    virtual const std::optional<Org>& org() const = 0;
    // The destination from which this one was derived, if any.
    virtual const AnyDestination& original() const = 0;
    // A copy of this destination with its dynamic type; what AnyDestination holds.
    virtual std::shared_ptr<const Destination> clone() const = 0;
};

inline AnyDestination::AnyDestination(const Destination& destination) : destination_(destination.clone()) {}

}  // namespace tessaline
