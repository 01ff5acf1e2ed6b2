/*
 * Gives the data services one error type for whatever a transport or decoder reports, with its
 * text and its equality. map logs first, then passes on an error that already has this type or
 * wraps a foreign one through other. Equality for wrapped errors rests on description, so changing
 * that text also changes which errors compare equal.
 */
#include "Hestrand/Classes/DataServices/KObjectsDataServiceError.h"

namespace hestrand {

KObjectsDataServiceError KObjectsDataServiceError::other(platform::foundation::ErrorPtr error) {
    return KObjectsDataServiceError(Kind::other, std::move(error));
}

KObjectsDataServiceError KObjectsDataServiceError::map(const platform::foundation::ErrorPtr& error,
                                                       tessaline::Logger* logger) {
    const std::string text = error ? error->description() : std::string("unknown error");
    if (logger) logger->log("Hestrand: KObjectsDataServiceError: " + text, tessaline::LogLevel::error);
    // The cast goes by the object's real type, so an error of this type keeps its kind rather than
    // being nested. A null error fails the cast and becomes other with nothing wrapped.
    if (auto own = std::dynamic_pointer_cast<const KObjectsDataServiceError>(error)) return *own;
    return other(error);
}

std::string KObjectsDataServiceError::description() const {
    switch (kind_) {
        case Kind::other:
            return "The operation couldn't be completed. (KObjectsDataServiceError.other: " +
                   (underlying_ ? underlying_->description() : std::string("unknown error")) + ")";
        case Kind::decoding: return "The operation couldn't be completed. (KObjectsDataServiceError.decoding)";
        case Kind::network: return "The operation couldn't be completed. (KObjectsDataServiceError.network)";
        case Kind::noData: return "The operation couldn't be completed. (KObjectsDataServiceError.noData)";
        case Kind::invalidUrl: return "The operation couldn't be completed. (KObjectsDataServiceError.invalidUrl)";
    }
    return "The operation couldn't be completed. (KObjectsDataServiceError)";
}

bool KObjectsDataServiceError::operator==(const KObjectsDataServiceError& other) const {
    if (kind_ != other.kind_) return false;
    if (kind_ != Kind::other) return true;
    return description() == other.description();
}

}  // namespace hestrand
