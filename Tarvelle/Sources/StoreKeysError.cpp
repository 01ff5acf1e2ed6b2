/*
 * Sorts a service manager's failure into a keys failure of one kind, or none, and words it for the
 * log and the screen.
 */
#include "Tarvelle/Sources/StoreKeysError.h"

#include "Gallowin/Domain/Service/GallowinManagerErrors.h"

namespace tarvelle {

std::optional<StoreKeysError> StoreKeysError::about(const platform::foundation::ErrorPtr& failure) {
    using platform::security::SecurityError;
    const auto* reason = dynamic_cast<const SecurityError*>(failure.get());
    if (const auto* provider = dynamic_cast<const gallowin::GallowinManagerErrors*>(failure.get())) {
        // Replaces the first cast's result: a provider error whose cause is no SecurityError ends
        // as no keys failure.
        reason = dynamic_cast<const SecurityError*>(provider->cause().get());
    }
    if (!reason) return std::nullopt;
    return StoreKeysError(reason->isMissingOrDamagedKey() ? Kind::missingOrDamaged : Kind::unavailable, *reason);
}

std::string StoreKeysError::description() const {
    return kind_ == Kind::missingOrDamaged ? kMissingOrDamagedDescription : reason_.description();
}

}  // namespace tarvelle
