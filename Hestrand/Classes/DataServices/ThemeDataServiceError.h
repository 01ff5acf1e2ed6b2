// The error of the theme data service.
//
// Kinds: other (wraps a transport or decoding error), network (never produced), noData (the transport
// answered with neither data nor an error), invalidUrl. Two errors are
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

class HESTRAND_EXPORT ThemeDataServiceError : public platform::foundation::Error {
public:
    enum class Kind { other, network, noData, invalidUrl };

    static ThemeDataServiceError other(platform::foundation::ErrorPtr error);
    static ThemeDataServiceError network() { return ThemeDataServiceError(Kind::network, nullptr); }
    static ThemeDataServiceError noData() { return ThemeDataServiceError(Kind::noData, nullptr); }
    static ThemeDataServiceError invalidUrl() { return ThemeDataServiceError(Kind::invalidUrl, nullptr); }

    // Logs "Hestrand: ThemeDataServiceError: " and the description at error level when a logger is
    // given, then answers `error` itself when it is a ThemeDataServiceError, else `other` wrapping it.
    static ThemeDataServiceError map(const platform::foundation::ErrorPtr& error, tessaline::Logger* logger);

    Kind kind() const { return kind_; }
    const platform::foundation::ErrorPtr& underlyingError() const { return underlying_; }
    std::string description() const override;

    bool operator==(const ThemeDataServiceError& other) const;

private:
    ThemeDataServiceError(Kind kind, platform::foundation::ErrorPtr underlying)
        : kind_(kind), underlying_(std::move(underlying)) {}

    Kind kind_;
    platform::foundation::ErrorPtr underlying_;
};

}  // namespace hestrand
