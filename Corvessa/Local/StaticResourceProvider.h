// Where the local static-resource server gets the bytes of a static resource: the binary data manager
// (binary cache, the record data service's binary store, or a download).
//
// Thread safety: staticResourceAt may be called from any thread, several at once.
#pragma once

#include "Corvessa/Binary/BinaryData.h"
#include "Corvessa/Export.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URL.h"

#include <functional>

namespace corvessa {

class CORVESSA_EXPORT StaticResourceProvider {
public:
    using Completion = std::function<void(platform::foundation::Result<BinaryData>)>;

    virtual ~StaticResourceProvider() = default;

    // Delivers the resource at the absolute `url`, or an error, once. The completion may run before the
    // call returns or later on another thread, never on a thread that waits for it.
    virtual void staticResourceAt(const platform::foundation::URL& url, Completion completion) = 0;
};

}  // namespace corvessa
