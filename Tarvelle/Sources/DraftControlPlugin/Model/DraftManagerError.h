// The draft model's own failures in reaching the worker's draft manager or data service. The text form
// is the case name, and for `other` the case with the wrapped error.
//
// Thread safety: a value.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Tarvelle/Export.h"

namespace tarvelle {

class TARVELLE_EXPORT DraftManagerError : public platform::foundation::Error {
public:
    enum class Case { other, vsdkServiceNotAvailable, dastrelDraftManagerNotAvailable, dastrelDataServiceNotAvailable };

    explicit DraftManagerError(Case value, platform::foundation::ErrorPtr wrapped = nullptr)
        : value(value), wrapped(std::move(wrapped)) {}

    std::string description() const override;

    const Case value;
    const platform::foundation::ErrorPtr wrapped;
};

}  // namespace tarvelle
