// The key under which a registry service is registered and found: a name and a version.
//
// Two identifiers are equal when their names are equal byte for byte (case-sensitive) and their versions
// are equal; the version is part of the key, so ("FeatureFlagManager", 0) and ("FeatureFlagManager", 1)
// name different services. Identifiers hash by name, then version, and can key a hash map.
//
// Thread safety: an immutable value.
#pragma once

#include "Tessaline/Export.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace tessaline {

class TESSALINE_EXPORT ServiceIdentifier {
public:
    ServiceIdentifier(std::string name, std::int64_t version) : name_(std::move(name)), version_(version) {}

    const std::string& name() const { return name_; }
    std::int64_t version() const { return version_; }

    bool operator==(const ServiceIdentifier&) const = default;

    // Combines the hash of the name with that of the version.
    std::size_t hashValue() const;

private:
    std::string name_;
    std::int64_t version_;
};

}  // namespace tessaline

template <>
struct TESSALINE_EXPORT std::hash<tessaline::ServiceIdentifier> {
    std::size_t operator()(const tessaline::ServiceIdentifier& identifier) const noexcept {
        return identifier.hashValue();
    }
};
