// The runner's watch over the primer's syncs: the sync waits read the overall status it keeps, which is the
// one the primer last told of or, when it told of none since the watch was added, the one read on
// registering. A status told before that read was kept is newer and stays.
#include "TestSupport/HostRunner/SyncWatch.h"

#include "Quintarel/Classes/Presentation/Download/PrimingProgressStatus.h"

#include <gtest/gtest.h>

namespace testsupport {
namespace {

using platform::foundation::Date;
using quintarel::PrimingProgressStatus;
using quintarel::PrimingStatus;

const Date kLaunched = Date::fromSecondsSince1970(1000);

// The primer telling its listener of `status`.
void tell(SyncWatch& watch, const PrimingStatus& status) {
    const auto progress = std::make_shared<PrimingProgressStatus>(PrimingProgressStatus::Objects{});
    progress->overallStatus = status;
    watch.statusUpdated(progress);
}

TEST(SyncWatchTest, TheSyncEndsOnTheNewestStatusWhetherToldOrReadOnRegistering) {
    const auto completed = PrimingStatus::completed(kLaunched.addingSeconds(5));
    const auto earlier = PrimingStatus::completed(kLaunched.addingSeconds(-60));
    struct Case {
        const char* what;
        std::optional<PrimingStatus> told;
        std::optional<PrimingStatus> seeded;
        bool ended;
    };
    const std::vector<Case> cases{
        {"nothing told or read yet", std::nullopt, std::nullopt, false},
        {"the sync had ended when the watch was added", std::nullopt, completed, true},
        {"an earlier run's sync is restored", std::nullopt, earlier, false},
        {"the end told before the read on registering is kept", completed, PrimingStatus::inProgress(), true},
        {"a sync still running when told", PrimingStatus::inProgress(), completed, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        SyncWatch watch;
        if (testCase.told) tell(watch, *testCase.told);
        if (testCase.seeded) watch.seed(*testCase.seeded);
        EXPECT_EQ(watch.syncEnded(kLaunched), testCase.ended);
    }
}

TEST(SyncWatchTest, AStatusToldAfterTheReadReplacesIt) {
    SyncWatch watch;
    watch.seed(PrimingStatus::inProgress());
    tell(watch, PrimingStatus::completed(kLaunched.addingSeconds(1)));
    EXPECT_TRUE(watch.syncEnded(kLaunched));
    tell(watch, PrimingStatus::inProgress());
    EXPECT_EQ(watch.status(), PrimingStatus::inProgress());
}

}  // namespace
}  // namespace testsupport
