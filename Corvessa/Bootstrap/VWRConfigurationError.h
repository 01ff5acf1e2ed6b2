// Why the application endpoint of a runtime configuration cannot be built. Equal by case.
//
// Thread safety: an immutable value.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace corvessa {

class CORVESSA_EXPORT VWRConfigurationError : public platform::foundation::Error {
public:
    enum class Code {
        invalidAppName,    // the application name cannot be percent-encoded
        unableToBuildURL,  // the endpoint path does not form a URL reference against the base URL
    };

    explicit VWRConfigurationError(Code code) : code_(code) {}

    Code code() const { return code_; }
    // The case name ("invalidAppName", "unableToBuildURL").
    std::string description() const override;

    bool operator==(const VWRConfigurationError& other) const { return code_ == other.code_; }

private:
    Code code_;
};

}  // namespace corvessa
