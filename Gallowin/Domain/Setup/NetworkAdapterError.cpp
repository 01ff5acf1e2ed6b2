/*
 * Builds the texts for a refused conversion: description() can quote the body, while
 * logDescription() gives its size, and both share one prefix so that they differ only in that
 * part.
 */
#include "Gallowin/Domain/Setup/NetworkAdapterError.h"

#include <utility>

namespace gallowin {

namespace {

constexpr const char* kBodyConversionText = "Could not convert body to Data: ";

}  // namespace

NetworkAdapterError NetworkAdapterError::bodyToDataConversion(std::string body) {
    NetworkAdapterError error(Kind::bodyToDataConversion);
    error.body_ = std::move(body);
    return error;
}

std::string NetworkAdapterError::description() const {
    if (kind_ == Kind::bodyToDataConversion) return kBodyConversionText + body_;
    return logDescription();
}

std::string NetworkAdapterError::logDescription() const {
    switch (kind_) {
        // size() counts bytes, not characters: a body of "ab" plus one stray byte is reported as
        // "3 bytes".
        case Kind::bodyToDataConversion: return kBodyConversionText + std::to_string(body_.size()) + " bytes";
        case Kind::optionsMethodUnsupported: return "Unsupported method";
        case Kind::unsafePath: return "Unsafe request path";
        case Kind::unsafeHeader: return "Unsafe header";
    }
    return "Unsupported request";
}

}  // namespace gallowin
