// Why the platform refused to monitor a region.
//
// Thread safety: immutable.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Location/Export.h"

#include <string>

namespace platform::location {

class PLATFORM_LOCATION_EXPORT LocationError : public foundation::Error {
public:
    enum class Code { invalidRegion, regionLimitReached, monitoringUnavailable };

    explicit LocationError(Code code) : code_(code) {}

    Code code() const { return code_; }
    std::string description() const override;

private:
    Code code_;
};

}  // namespace platform::location
