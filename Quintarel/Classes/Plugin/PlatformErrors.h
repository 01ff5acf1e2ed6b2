// The offline plugin's errors: a platform API without a capability or registry service the offline
// components need (apisRequired), and a registry without a service the plugin needs (servicesRequired).
//
// Thread safety: immutable.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Quintarel/Export.h"

namespace quintarel {

class QUINTAREL_EXPORT PlatformErrors : public platform::foundation::Error {
public:
    enum class Kind { apisRequired, servicesRequired };

    static PlatformErrors apisRequired() { return PlatformErrors(Kind::apisRequired); }
    static PlatformErrors servicesRequired() { return PlatformErrors(Kind::servicesRequired); }

    Kind kind() const { return kind_; }
    std::string description() const override;
    bool operator==(const PlatformErrors& other) const { return kind_ == other.kind_; }

private:
    explicit PlatformErrors(Kind kind) : kind_(kind) {}

    Kind kind_;
};

}  // namespace quintarel
