// The failure of the quick action service: a request for one of the objects could not be built, so the
// quick actions could not be obtained.
//
// Thread safety: immutable once made.
#pragma once

#include "Pellimore/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace pellimore {

class PELLIMORE_EXPORT PrimingError : public platform::foundation::Error {
public:
    enum class Kind { failedToObtainQuickActions };

    explicit PrimingError(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }
    std::string description() const override;

    bool operator==(const PrimingError& other) const { return kind_ == other.kind_; }

private:
    Kind kind_;
};

}  // namespace pellimore
