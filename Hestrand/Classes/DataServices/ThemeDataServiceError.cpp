/*
 * Gives the theme service its own error type, with text and equality. map logs the incoming error,
 * then returns a copy if it already has this type and otherwise wraps it through other. The
 * wrapped error's text becomes part of description, which equality uses in turn.
 */
#include "Hestrand/Classes/DataServices/ThemeDataServiceError.h"

namespace hestrand {

ThemeDataServiceError ThemeDataServiceError::other(platform::foundation::ErrorPtr error) {
    return ThemeDataServiceError(Kind::other, std::move(error));
}

ThemeDataServiceError ThemeDataServiceError::map(const platform::foundation::ErrorPtr& error,
                                                 tessaline::Logger* logger) {
    const std::string text = error ? error->description() : std::string("unknown error");
    if (logger) logger->log("Hestrand: ThemeDataServiceError: " + text, tessaline::LogLevel::error);
    // Keeps the original kind of an error that is already a ThemeDataServiceError. A null error
    // does not match, so it becomes other and is described as \"unknown error\".
    if (auto own = std::dynamic_pointer_cast<const ThemeDataServiceError>(error)) return *own;
    return other(error);
}

std::string ThemeDataServiceError::description() const {
    switch (kind_) {
        case Kind::other:
            return "The operation couldn't be completed. (ThemeDataServiceError.other: " +
                   (underlying_ ? underlying_->description() : std::string("unknown error")) + ")";
        case Kind::network: return "The operation couldn't be completed. (ThemeDataServiceError.network)";
        case Kind::noData: return "The operation couldn't be completed. (ThemeDataServiceError.noData)";
        case Kind::invalidUrl: return "The operation couldn't be completed. (ThemeDataServiceError.invalidUrl)";
    }
    return "The operation couldn't be completed. (ThemeDataServiceError)";
}

bool ThemeDataServiceError::operator==(const ThemeDataServiceError& other) const {
    if (kind_ != other.kind_) return false;
    if (kind_ != Kind::other) return true;
    // Wrapped errors are compared by text, not identity, so two separate objects with the same
    // description count as equal.
    return description() == other.description();
}

}  // namespace hestrand
