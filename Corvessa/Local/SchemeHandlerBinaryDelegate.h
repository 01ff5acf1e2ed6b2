// Where the "nativeimage" scheme handler gets an image's bytes: the boot manager, from the binary cache,
// the record data service's binary store or a download.
//
// Thread safety: schemeHandlerBinaryData may be called from any thread, several at once.
#pragma once

#include "Corvessa/Binary/BinaryData.h"
#include "Corvessa/Export.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URL.h"

#include <functional>

namespace corvessa {

class CORVESSA_EXPORT SchemeHandlerBinaryDelegate {
public:
    using Completion = std::function<void(platform::foundation::Result<BinaryData>)>;

    virtual ~SchemeHandlerBinaryDelegate() = default;

    // Delivers the binary data (bytes and MIME type) at the absolute https `url`, or an error, once. The
    // completion may run before the call returns or later on any thread.
    virtual void schemeHandlerBinaryData(const platform::foundation::URL& url, Completion completion) = 0;
};

}  // namespace corvessa
