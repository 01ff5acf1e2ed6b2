// A field of an ObservableObject whose writes are announced.
//
// Each set() or modify() first fires the owner's objectWillChange (even for a value equal to the
// present one), then stores the value, then sends it to the field's own publisher. That publisher
// gives each new subscriber the present value at once, then every value written later.
//
// Thread safety: get(), set(), modify() and read() may be called from any thread; notifications run
// on the writing thread. Writes from several threads at once may be announced in a different order
// than they are stored; view models write on the main queue.
#pragma once

#include "Platform/Reactive/CurrentValueSubject.h"
#include "Platform/Reactive/Export.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Publisher.h"

#include <utility>

namespace platform::reactive {

template <class T>
class PLATFORM_REACTIVE_EXPORT Published {
public:
    // REQUIRES: `owner` outlives the field (it is normally the object the field is a member of).
    Published(ObservableObject& owner, T initial) : owner_(owner), subject_(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    T get() const { return subject_.value(); }

    void set(const T& value) {
        owner_.sendObjectWillChange();
        subject_.send(value);
    }

    // Announces a write, changes the value in place by `change(T&)`, then sends it to the publisher:
    // for large values, where set() would copy the whole value twice.
    template <class Change>
    void modify(Change&& change) {
        owner_.sendObjectWillChange();
        subject_.modify(std::forward<Change>(change));
    }

    // What `look(const T&)` returns, without copying the value. `look` runs under the field's lock and
    // must not write the field.
    template <class Look>
    decltype(auto) read(Look&& look) const {
        return subject_.read(std::forward<Look>(look));
    }

    Published& operator=(const T& value) {
        set(value);
        return *this;
    }

    // The present value, then each value written.
    Publisher<T> publisher() const { return subject_.publisher(); }

private:
    ObservableObject& owner_;
    CurrentValueSubject<T> subject_;
};

}  // namespace platform::reactive
