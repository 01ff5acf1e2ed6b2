#include "Platform/Foundation/LabelLookup.h"
#include "Platform/Foundation/MissingResources.h"

#include "Platform/Foundation/Tests/TemporaryFolder.h"
#include "TestSupport/HeapInUse.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::foundation {
namespace {

// Server page definitions name texts and fallback bundles of their own: a stream of distinct ones, each
// missing, leaves nothing behind but a bounded record.
TEST(MissingResourcesTest, DistinctMissesFromOutsideKeepABoundedRecord) {
    testing::TemporaryFolder folder;
    Bundle::setMain(folder.path());
    const std::string filler(1000, 'k');
    const auto before = testsupport::heapInUse();
    for (int i = 0; i < 100'000; ++i) {
        const auto token = std::to_string(i) + filler;
        const auto bundle = Bundle::named("server.page." + std::to_string(i));
        ASSERT_EQ(localizedToken("$" + token, bundle.get()), "$" + token);
        noteMissingImage(*bundle, token);
    }
    EXPECT_LT(testsupport::heapInUse() - before, 20 << 20);
    EXPECT_EQ(missingLocalizationKeyCount(), 1000u);
    EXPECT_EQ(missingImageCount(), 1000u);
}

}  // namespace
}  // namespace platform::foundation
