/*
 * Checks that a context made without a loading context reports the initial load, and that an
 * explicit loading context and transaction id come back unchanged.
 */
#include "Ravensel/Mapper/ComponentContext.h"

#include <gtest/gtest.h>

namespace ravensel {
namespace {

TEST(ComponentContextTest, AnAbsentLoadingContextIsTheInitialLoadAndAGivenOneIsKept) {
    EXPECT_EQ(ComponentContext().loadingContext, LoadingContext::initialLoad);
    ComponentContext refreshing({}, nullptr, nullptr, nullptr, {}, {}, LoadingContext::pullToRefresh, "tx-1");
    EXPECT_EQ(refreshing.loadingContext, LoadingContext::pullToRefresh);
    EXPECT_EQ(refreshing.transactionId(), "tx-1");
}

}  // namespace
}  // namespace ravensel
