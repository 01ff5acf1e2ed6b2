// Every test of this program sees the same framework bundle: a temporary folder registered as "Ravensel",
// with texts of its own for the error view's tokens and the shipped "loadingErrorImage".
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Tests/TemporaryFolder.h"
#include "Ravensel/Tests/TestBundle.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ravensel::testing {
namespace {

class TestBundleEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const auto bundle = folder_.path() / "Ravensel";
        std::filesystem::create_directories(bundle);
        std::ofstream(bundle / "Localizable.strings.json")
            << R"({"rvl_uem_error_text": ")" << kTestErrorText << R"(", "rvl_uem_error_try_again": ")"
            << kTestTryAgainText << R"("})";
        std::filesystem::copy_file(shippedBundlePath() / "loadingErrorImage.png", bundle / "loadingErrorImage.png");
        platform::foundation::Bundle::registerNamed("Ravensel", bundle);
    }

private:
    platform::foundation::testing::TemporaryFolder folder_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new TestBundleEnvironment);

}  // namespace

std::filesystem::path shippedBundlePath() { return RAVENSEL_SHIPPED_BUNDLE; }

}  // namespace ravensel::testing
