/*
 * Decides from file sizes alone, stopping at the first file that holds a byte or cannot be
 * examined; an empty list is allowed.
 */
#include "Platform/Security/KeyCreation.h"

#include <system_error>

namespace platform::security {

KeyCreation keyCreationFor(std::span<const std::filesystem::path> files) {
    for (const auto& file : files) {
        std::error_code error;
        const auto size = std::filesystem::file_size(file, error);
        if (error == std::errc::no_such_file_or_directory) continue;
        if (error || size > 0) return KeyCreation::notAllowed;
    }
    return KeyCreation::allowed;
}

}  // namespace platform::security
