// The base of declarative view types: an immutable value made by its parent's body. The host asks it for its
// body when its identity is dirty (never built, a state slot written, an observed object about to change) or
// when an ancestor is rebuilt; there is no equality skip (Host.h).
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
};

}  // namespace platform::declarative
