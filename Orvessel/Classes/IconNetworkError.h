// Failures that the icon network reports itself, besides the transport's own errors.
//
// Thread safety: immutable once made.
#pragma once

#include "Orvessel/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace orvessel {

class ORVESSEL_EXPORT IconNetworkError : public platform::foundation::Error {
public:
    enum class Kind {
        unsupportedRequest,  // performNetworkRequest: the icon network only sends full URL requests
        tooManyRedirects,    // an answer redirected more often than the network follows
    };

    explicit IconNetworkError(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }
    std::string description() const override;

private:
    Kind kind_;
};

}  // namespace orvessel
