/*
 * Builds the answers an enablement check can give. Success carries no error, notEnabled is a
 * refusal without one, and the failure overloads each wrap a description and a kind in a
 * ServiceAccessError.
 */
#include "Evrander/CumulexEnablementCheck.h"

namespace evrander {

EnablementCheckResult EnablementCheckResult::success() { return EnablementCheckResult(true, std::nullopt); }

EnablementCheckResult EnablementCheckResult::failure(const std::string& message) {
    return EnablementCheckResult(false, ServiceAccessError(message, ServiceAccessError::ErrorKind::pluginNotEnabled));
}

EnablementCheckResult EnablementCheckResult::failure(const std::exception& error) {
    // The cast on a pointer yields null for other exceptions instead of throwing, which selects
    // what() as the description.
    auto platformError = dynamic_cast<const platform::foundation::Error*>(&error);
    std::string description = platformError ? platformError->description() : std::string(error.what());
    return EnablementCheckResult(false, ServiceAccessError(description, ServiceAccessError::ErrorKind::unexpected));
}

EnablementCheckResult EnablementCheckResult::notEnabled() { return EnablementCheckResult(false, std::nullopt); }

EnablementCheckResult EnablementCheckResult::failure(ServiceAccessError::ErrorKind kind,
                                                     std::optional<std::string> description) {
    return EnablementCheckResult(false, ServiceAccessError(std::move(description), kind));
}

}  // namespace evrander
