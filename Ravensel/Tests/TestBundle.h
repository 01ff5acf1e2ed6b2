// The framework bundle the tests run with: the copy of the shipped bundle that the build puts beside the
// test program, registered as "Ravensel" before any test (as RenderFixture restores it after tests that
// replace it).
#pragma once

#include <filesystem>
#include <string>

namespace ravensel::testing {

// The shipped bundle in the source tree.
std::filesystem::path shippedBundlePath();

// The text of `key` in the shipped bundle's "Localizable" table; throws when there is none.
std::string shippedText(const std::string& key);

}  // namespace ravensel::testing
