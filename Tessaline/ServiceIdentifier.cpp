#include "Tessaline/ServiceIdentifier.h"

namespace tessaline {

std::size_t ServiceIdentifier::hashValue() const {
    std::size_t seed = std::hash<std::string>{}(name_);
    const std::size_t versionHash = std::hash<std::int64_t>{}(version_);
    // The usual hash-combine step: mixes the version into the name's hash, order-dependent.
    seed ^= versionHash + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
}

}  // namespace tessaline
