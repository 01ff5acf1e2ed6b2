// The base of declarative view types: an immutable value made by its parent's body. The host asks it for its
// body when its identity is dirty (never built, a state slot written, an observed object about to change) or
// when an ancestor is rebuilt with a value whose inputs differ from the last one's (Host.h, rule 3).
//
// Thread safety: made anywhere; body() runs on the main thread.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/Export.h"

#include <string>

namespace platform::declarative {

class BuildContext;

class PLATFORM_DECLARATIVE_EXPORT Component {
public:
    virtual ~Component() = default;

    // The content. May ask the context for state and observe objects; may read and write models (writes
    // start another render pass).
    virtual Element body(BuildContext& ctx) const = 0;

    // The type name without namespaces, for dumps ("RVLCard").
    virtual std::string debugName() const;

    // Whether this value builds what `previous` built: the host then keeps `previous`'s subtree instead of
    // asking for a body (Host.h, rule 3). `previous` has this value's dynamic type; it is the value the
    // identity's body last ran for. Compare the inputs the body reads (or a key made from them); a body that
    // reads anything else must observe it. Default: false, so the body always runs.
    virtual bool hasSameInputs(const Component& previous) const;
};

// A component whose value is its inputs: equal values build the same body. `Derived` defines operator==.
template <class Derived>
class EquatableComponent : public Component {
public:
    bool hasSameInputs(const Component& previous) const override {
        return static_cast<const Derived&>(*this) == static_cast<const Derived&>(previous);
    }
};

}  // namespace platform::declarative
