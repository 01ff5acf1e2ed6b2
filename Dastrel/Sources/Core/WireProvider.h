// A provider of the worker's data-library object, for hosts outside the system that bring their own
// worker. Nothing in the system implements or calls it. A provider type also offers a shared instance
// (`static std::shared_ptr<WireProvider> shared()` on the concrete type).
//
// Thread safety: implementations say on which queue they may be called.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Script/ScriptValue.h"

namespace dastrel {

class DASTREL_EXPORT WireProvider {
public:
    virtual ~WireProvider() = default;
    // The data-library object, synchronously. Throws WireProviderError when it cannot be had.
    virtual platform::script::ScriptValue dataLibrary() = 0;
};

}  // namespace dastrel
