/*
 * Converts API versions to and from their raw texts. rawValue holds the texts, and both the
 * reverse lookup and operator< go through it.
 */
#include "Corvessa/Bootstrap/ServerAPIVersion.h"

namespace corvessa {

std::string rawValue(ServerAPIVersion version) {
    switch (version) {
        case ServerAPIVersion::v57: return "v57.0";
        case ServerAPIVersion::v58: return "v58.0";
        case ServerAPIVersion::v59: return "v59.0";
        case ServerAPIVersion::v60: return "v60.0";
    }
    return {};
}

std::optional<ServerAPIVersion> serverAPIVersionFromRawValue(std::string_view text) {
    // A new version must be added to this list as well as to the switch, or its text is not
    // recognised.
    for (auto version : {ServerAPIVersion::v57, ServerAPIVersion::v58, ServerAPIVersion::v59, ServerAPIVersion::v60}) {
        if (rawValue(version) == text) return version;
    }
    return std::nullopt;
}

// Text order equals numeric order only while the numbers have equally many digits: "v100.0" would
// sort before "v57.0".
bool operator<(ServerAPIVersion a, ServerAPIVersion b) { return rawValue(a) < rawValue(b); }
bool operator<=(ServerAPIVersion a, ServerAPIVersion b) { return !(b < a); }
bool operator>(ServerAPIVersion a, ServerAPIVersion b) { return b < a; }
bool operator>=(ServerAPIVersion a, ServerAPIVersion b) { return !(a < b); }

}  // namespace corvessa
