// Why the record data provider could not answer: the worker's data service is not reachable
// (DastrelServiceMissingError), or the service's answer to "getRecord" or "getObjectInfo" does not
// convert to a record or object description (DastrelDataProviderAdapterError). The empty-string case
// belongs to the public type and is not produced by the provider.
//
// Thread safety: an immutable value.
#pragma once

#include "Gallowin/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace gallowin {

class GALLOWIN_EXPORT DastrelDataProviderServiceError : public platform::foundation::Error {
public:
    enum class Kind { DastrelDataProviderEmptyStringError, DastrelDataProviderAdapterError, DastrelServiceMissingError };

    explicit DastrelDataProviderServiceError(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }
    // The case's name.
    std::string description() const override;

    bool operator==(const DastrelDataProviderServiceError&) const = default;

private:
    Kind kind_;
};

}  // namespace gallowin
