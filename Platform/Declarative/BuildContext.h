// What a body may ask of the host while it runs: state slots, state objects and observation, all kept under
// the component's identity. Valid only during that body call.
//
// Thread safety: main thread (bodies run there).
#pragma once

#include "Platform/Declarative/Environment.h"
#include "Platform/Declarative/Export.h"
#include "Platform/Declarative/IdentityPath.h"
#include "Platform/Declarative/State.h"

#include <functional>
#include <string>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <utility>

namespace platform::reactive {
class ObservableObject;
}
namespace platform::foundation {
class UserDefaults;
}

namespace platform::declarative {

namespace internal {
class Boundary;
}

class PLATFORM_DECLARATIVE_EXPORT BuildContext {
public:
    BuildContext(internal::Boundary& owner, const Environment& environment);
    BuildContext(const BuildContext&) = delete;
    BuildContext& operator=(const BuildContext&) = delete;

    // The slot named `slot` of this identity: made with `initial` at its first mount, then kept while the
    // identity stays mounted; dropped when it leaves the tree or its explicit id changes.
    // REQUIRES: the slot, if it exists, holds a T (else throws std::logic_error).
    template <class T>
    StateRef<T> state(std::string_view slot, T initial) {
        return StateRef<T>(
            cell(slot, typeid(T), [&] { return std::shared_ptr<void>(std::make_shared<T>(std::move(initial))); }));
    }

    // An object made once per mounted identity by `make` and kept until the identity unmounts (a view model
    // that an ancestor's rebuild must not replace). Same slot rules as state().
    template <class T>
    std::shared_ptr<T> stateObject(std::string_view slot, const std::function<std::shared_ptr<T>()>& make) {
        return std::static_pointer_cast<T>(
            cell(slot, typeid(T), [&] { return std::shared_ptr<void>(make()); })->value());
    }

    // Rebuilds this component after each will-change of `object`, and keeps the object alive; the set of
    // observed objects is the one asked for during the latest build. A will-change announced on another
    // thread marks the component dirty through the main queue.
    void observe(std::shared_ptr<reactive::ObservableObject> object);

    // A two-way binding to the boolean under `key` in `defaults` (`defaultValue` while the key is missing).
    // A write stores the value and rebuilds this component, so its body reads the new value; a store that
    // cannot be written keeps the old value (one line to stderr) and the rebuild shows it.
    Binding<bool> bindUserDefault(std::shared_ptr<foundation::UserDefaults> defaults, std::string key,
                                  bool defaultValue);

    const Environment& environment() const { return environment_; }
    IdentityPath identity() const;

private:
    std::shared_ptr<internal::StateCell> cell(std::string_view slot, const std::type_info& type,
                                              const std::function<std::shared_ptr<void>()>& make);

    internal::Boundary& owner_;
    const Environment& environment_;
};

}  // namespace platform::declarative
