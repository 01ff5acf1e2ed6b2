// What the "nativeimage" scheme handler asks for the bytes of an image: the boot manager answers from
// the binary cache, the record data service's store, or a download.
//
// Thread safety: called on the handler's thread; the completion runs on that thread for a cached image
// and on the delivering thread for a download, exactly once.
#pragma once

#include "Corvessa/Bootstrap/BinaryDataCache.h"
#include "Corvessa/Export.h"
#include "Platform/Foundation/URL.h"

namespace corvessa {

class CORVESSA_EXPORT SchemeHandlerBinaryDelegate {
public:
    virtual ~SchemeHandlerBinaryDelegate() = default;

    virtual void schemeHandlerBinaryData(const platform::foundation::URL& url, BinaryDataCache::Completion completion) = 0;
};

}  // namespace corvessa
