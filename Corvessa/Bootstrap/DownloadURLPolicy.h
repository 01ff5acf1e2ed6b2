// Which URLs the runtime's downloads may fetch, first requests and redirect targets alike: https only,
// and plain http to a loopback host (127.0.0.1, ::1, localhost) when a test configuration allows it.
// Downloaded text ends up as code in the page and the workers, so it never travels unencrypted.
//
// Thread safety: an immutable value.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/URL.h"

namespace corvessa {

struct CORVESSA_EXPORT DownloadURLPolicy {
    bool allowsLoopbackHTTP = false;

    bool permits(const platform::foundation::URL& url) const;
};

}  // namespace corvessa
