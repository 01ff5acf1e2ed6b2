// The error of the object-description, search layout and compact layout data services.
//
// Kinds: other (wraps a transport or decoding error), decoding and network (used by the layout data
// services), noData (the transport answered with neither data nor an error), invalidUrl. Two errors are
// equal when their kinds are; two `other` errors when their wrapped errors' descriptions are.
//
// Thread safety: immutable.
#pragma once

#include "Hestrand/Export.h"
#include "Platform/Foundation/Error.h"
#include "Tessaline/Logger.h"

#include <string>
#include <utility>

namespace hestrand {

class HESTRAND_EXPORT KObjectsDataServiceError : public platform::foundation::Error {
public:
    enum class Kind { other, decoding, network, noData, invalidUrl };

    static KObjectsDataServiceError other(platform::foundation::ErrorPtr error);
    static KObjectsDataServiceError decoding() { return KObjectsDataServiceError(Kind::decoding, nullptr); }
    static KObjectsDataServiceError network() { return KObjectsDataServiceError(Kind::network, nullptr); }
    static KObjectsDataServiceError noData() { return KObjectsDataServiceError(Kind::noData, nullptr); }
    static KObjectsDataServiceError invalidUrl() { return KObjectsDataServiceError(Kind::invalidUrl, nullptr); }

    // Logs "Hestrand: KObjectsDataServiceError: " and the description at error level when a logger is
    // given, then answers `error` itself when it is a KObjectsDataServiceError, else `other` wrapping it.
    static KObjectsDataServiceError map(const platform::foundation::ErrorPtr& error, tessaline::Logger* logger);

    Kind kind() const { return kind_; }
    const platform::foundation::ErrorPtr& underlyingError() const { return underlying_; }
    std::string description() const override;

    bool operator==(const KObjectsDataServiceError& other) const;

private:
    KObjectsDataServiceError(Kind kind, platform::foundation::ErrorPtr underlying)
        : kind_(kind), underlying_(std::move(underlying)) {}

    Kind kind_;
    platform::foundation::ErrorPtr underlying_;
};

}  // namespace hestrand
