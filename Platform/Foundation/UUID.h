// A random (version 4) UUID and its canonical text form, upper case, 36 characters.
//
// Thread safety: a value type; `random()` may be called from any thread.
#pragma once

#include "Platform/Foundation/Export.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

class PLATFORM_FOUNDATION_EXPORT UUID {
public:
    // A new UUID from the secure random source.
    static UUID random();
    // Parses the canonical 8-4-4-4-12 hex form in either case; anything else gives nothing.
    static std::optional<UUID> fromString(std::string_view text);

    // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"
    std::string uuidString() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    bool operator==(const UUID&) const = default;

private:
    explicit UUID(std::array<std::uint8_t, 16> bytes) : bytes_(bytes) {}
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace platform::foundation
