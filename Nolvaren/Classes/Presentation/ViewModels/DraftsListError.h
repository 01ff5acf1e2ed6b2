// The drafts list model's errors, each with the one log line the model writes for it.
//
// Thread safety: a value type.
#pragma once

#include "Nolvaren/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace nolvaren {

struct NOLVAREN_EXPORT DraftsListError {
    enum class Kind { draftQueueNotAvailable, objectLayoutNotAvailable, deleteFailed, draftManagerNotAvailable,
                      vsdkServiceNotAvailable };

    DraftsListError(Kind kind, platform::foundation::ErrorPtr underlying = nullptr, std::string apiName = {})
        : kind(kind), underlying(std::move(underlying)), apiName(std::move(apiName)) {}

    Kind kind;
    platform::foundation::ErrorPtr underlying;  // for draftQueueNotAvailable and deleteFailed
    std::string apiName;                        // for objectLayoutNotAvailable

    // The line "DraftsListViewModel -- ..." that names the failure.
    std::string logLine() const;
};

}  // namespace nolvaren
