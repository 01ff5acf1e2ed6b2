/*
 * Checks the conversion of an optional instrumentation context: no context gives none, otherwise
 * root id, sampled flag and parent id are carried over.
 */
#include "Corvessa/Instrumentation/ObservabilityContextConversion.h"

#include <gtest/gtest.h>

namespace corvessa {
namespace {

using outside::observability::InstrumentationContext;

TEST(ObservabilityContextConversionTests, TakesRootSampledFlagAndParent) {
    EXPECT_EQ(observabilityContext(std::nullopt), std::nullopt);
    EXPECT_EQ(observabilityContext(InstrumentationContext{"root-1", "parent-2", true}),
              (dastrel::ObservabilityContext{"root-1", true, "parent-2"}));
    // Without a sampled flag the result says false, and a missing parent stays missing.
    EXPECT_EQ(observabilityContext(InstrumentationContext{"root-1", std::nullopt}),
              (dastrel::ObservabilityContext{"root-1", false, std::nullopt}));
}

}  // namespace
}  // namespace corvessa
