/*
 * Registers the bundle beside the test program for the whole run, and reads expected texts from
 * the shipped bundle.
 */
#include "Ravensel/Tests/TestBundle.h"

#include "Platform/Foundation/Bundle.h"
#include "Ravensel/Utilities/RavenselBundle.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ravensel::testing {
namespace {

class FrameworkBundleEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The link leads to the running program, so the bundle is found from whichever working
        // directory the tests start in.
        const auto executableFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        platform::foundation::Bundle::registerNamed(ravenselBundleId(), executableFolder / "Ravensel.bundle");
    }
};

// Initialised before main() runs the tests; googletest takes ownership of the environment.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new FrameworkBundleEnvironment);

}  // namespace

std::filesystem::path shippedBundlePath() { return RAVENSEL_SHIPPED_BUNDLE; }

std::string shippedText(const std::string& key) {
    auto text = platform::foundation::Bundle(shippedBundlePath()).localizedString(key);
    if (!text) throw std::logic_error("the shipped bundle has no text for " + key);
    return *text;
}

}  // namespace ravensel::testing
