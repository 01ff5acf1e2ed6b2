// Why a plugin is not enabled: the host said no (`pluginNotEnabled`, with its message) or the host's
// check failed (`unexpected`, with the failure's description). Made only by EnablementCheckResult's
// factories.
//
// Thread safety: immutable.
#pragma once

#include "Evrander/Export.h"
#include "Platform/Foundation/Error.h"

#include <optional>
#include <string>

namespace evrander {

class EnablementCheckResult;

class EVRANDER_EXPORT ServiceAccessError : public platform::foundation::Error {
public:
    enum class ErrorKind { pluginNotEnabled, unexpected };

    ErrorKind kind() const { return kind_; }
    // The description, when there is one.
    const std::optional<std::string>& errorDescription() const { return description_; }
    // The description, or the empty text without one.
    std::string description() const override { return description_.value_or(""); }

    // Equal when the kinds are equal and the descriptions are both absent or equal.
    bool operator==(const ServiceAccessError& other) const {
        return kind_ == other.kind_ && description_ == other.description_;
    }

private:
    friend class EnablementCheckResult;
    ServiceAccessError(std::optional<std::string> description, ErrorKind kind)
        : description_(std::move(description)), kind_(kind) {}

    std::optional<std::string> description_;
    ErrorKind kind_;
};

// "pluginNotEnabled" or "unexpected".
EVRANDER_EXPORT std::string errorKindName(ServiceAccessError::ErrorKind kind);

}  // namespace evrander
