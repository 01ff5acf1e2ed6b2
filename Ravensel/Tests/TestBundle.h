// The framework bundle the tests run with (registered as "Ravensel" before any test) and the one the
// framework ships.
#pragma once

#include <filesystem>

namespace ravensel::testing {

inline constexpr const char* kTestErrorText = "The page could not be shown (test bundle).";
inline constexpr const char* kTestTryAgainText = "Try once more";

// The shipped bundle in the source tree.
std::filesystem::path shippedBundlePath();

}  // namespace ravensel::testing
