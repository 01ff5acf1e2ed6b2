// The runner's watch over the primer's syncs: the sync waits read the overall status it keeps, which is the
// one the primer last told of or, when it told of none since the watch was added, the one read on
// registering. A status told before that read was kept is newer and stays. The progress it gives counts the
// running sync's own: nothing of an earlier sync before the new one reads the server's list, the records
// downloaded of the server's count (never more), those the sync added and its seconds.
#include "TestSupport/HostRunner/SyncWatch.h"

#include "Quintarel/Classes/Presentation/Download/PrimedRecords.h"
#include "Quintarel/Classes/Presentation/Download/PrimingProgressStatus.h"

#include <gtest/gtest.h>

namespace testsupport {
namespace {

using namespace std::chrono_literals;
using platform::foundation::Date;
using quintarel::PrimedRecords;
using quintarel::PrimingCategoryProgressStatus;
using quintarel::PrimingProgressStatus;
using quintarel::PrimingStatus;
using Phase = SyncProgress::Phase;

const Date kLaunched = Date::fromSecondsSince1970(1000);

// A primer's progress and primed records, and a watch over them on a clock the test moves.
struct Primer {
    std::shared_ptr<PrimingProgressStatus> progress = std::make_shared<PrimingProgressStatus>(PrimingProgressStatus::Objects{});
    std::shared_ptr<PrimedRecords> primed = std::make_shared<PrimedRecords>(PrimedRecords::Records{});
    SyncWatch::Clock::time_point now{};
    SyncWatch watch{progress, primed, [this] { return now; }};

    // The primer telling its listener of `status`.
    void tell(const PrimingStatus& status) {
        progress->overallStatus = status;
        watch.statusUpdated(progress);
    }
    // `count` records of `type` stored.
    void store(const std::string& type, int count) {
        primed->records.modify([&](PrimedRecords::Records& records) {
            auto& list = records[type];
            list.clear();
            for (int index = 0; index < count; ++index) list.push_back({type + "-" + std::to_string(index), "", "", {}});
        });
    }
    std::shared_ptr<PrimingCategoryProgressStatus> type(const std::string& name, int completed, int total) {
        auto entry = std::make_shared<PrimingCategoryProgressStatus>(name, completed, total, std::nullopt, std::nullopt,
                                                                     PrimingStatus::completed(kLaunched));
        auto objects = progress->objects.get();
        objects[name] = entry;
        progress->objects = objects;
        return entry;
    }
};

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
        Primer primer;
        if (testCase.told) primer.tell(*testCase.told);
        if (testCase.seeded) primer.watch.seed(*testCase.seeded);
        EXPECT_EQ(primer.watch.syncEnded(kLaunched), testCase.ended);
    }
}

TEST(SyncWatchTest, AStatusToldAfterTheReadReplacesIt) {
    Primer primer;
    primer.watch.seed(PrimingStatus::inProgress());
    primer.tell(PrimingStatus::completed(kLaunched.addingSeconds(1)));
    EXPECT_TRUE(primer.watch.syncEnded(kLaunched));
    primer.tell(PrimingStatus::inProgress());
    EXPECT_EQ(primer.watch.status(), PrimingStatus::inProgress());
}

// A delta sync over 600 stored Accounts that adds 10 and primes an edited one again: the primer's own count
// of the type runs to 611 of 610, the progress shows what is downloaded of the server's count and this sync's
// records over this sync's seconds; an earlier sync's "600/600" is not shown while the new one starts.
TEST(SyncWatchTest, TheProgressCountsTheRunningSyncsDownloadedRecordsOfTheServersCount) {
    Primer primer;
    primer.store("Account", 600);
    const auto account = primer.type("Account", 600, 600);
    primer.tell(PrimingStatus::completed(kLaunched));
    EXPECT_EQ(primer.watch.counts().phase, Phase::waiting);

    primer.now += 10s;
    primer.tell(PrimingStatus::inProgress());  // the sync asks for the server's list
    EXPECT_EQ(primer.watch.counts().phase, Phase::listing);

    account->totalRecords = 610;
    account->primingStatus = PrimingStatus::inProgress();  // the type's priming begins
    primer.tell(PrimingStatus::inProgress());
    primer.store("Account", 606);
    account->recordsCompleted = 611;
    primer.now += 2s;
    auto counts = primer.watch.counts();
    EXPECT_EQ(counts.phase, Phase::downloading);
    ASSERT_EQ(counts.types.size(), 1u);
    EXPECT_EQ(counts.types[0].downloaded, 606);
    EXPECT_EQ(counts.types[0].total, 610);
    EXPECT_EQ(counts.added, 6);
    EXPECT_DOUBLE_EQ(counts.seconds, 2.0);

    // Notes of records the server no longer lists, before the sync drops them, count no more than its total.
    account->totalRecords = 500;
    EXPECT_EQ(primer.watch.counts().types[0].downloaded, 500);

    primer.tell(PrimingStatus::completed(kLaunched.addingSeconds(12)));
    EXPECT_EQ(primer.watch.counts().phase, Phase::waiting);
}

// A type the sync has not reached adds nothing yet, though its records are stored from an earlier sync.
TEST(SyncWatchTest, ATypeTheSyncHasNotReachedAddsNothing) {
    Primer primer;
    primer.store("Account", 50);
    primer.store("Contact", 40);
    const auto account = primer.type("Account", 0, 100);
    primer.type("Contact", 40, 100);
    primer.tell(PrimingStatus::inProgress());
    account->primingStatus = PrimingStatus::inProgress();
    primer.tell(PrimingStatus::inProgress());
    primer.store("Account", 80);
    const auto counts = primer.watch.counts();
    EXPECT_EQ(counts.added, 30);
    EXPECT_EQ(SyncProgress::line(counts),
              "  syncing: 120 of 200 records downloaded, 30 new in this sync (Account 80/100, Contact 40/100)");
}

// A sync that ended with types short of their records: what the store holds of the server's list, and the
// types short of it by their reason (the store's own error, which the primer wraps), one reason said once.
TEST(SyncWatchTest, TheTypesASyncDidNotStoreWhollyAreToldWithTheirReason) {
    const auto noSpace = quintarel::QuintarelError::other(
        platform::foundation::makeError(platform::foundation::GenericError("no space left on this device")));
    Primer primer;
    primer.store("Account", 3000);
    primer.store("Contact", 1600);
    primer.store("Lead", 10);
    primer.store("Opportunity", 200);
    primer.type("Account", 3000, 3000);
    primer.type("Contact", 1600, 3000)->error = noSpace;
    primer.type("Lead", 10, 20);
    primer.type("Opportunity", 200, 3000)->primingStatus = PrimingStatus::error(noSpace);
    primer.tell(PrimingStatus::completed(kLaunched));
    const auto holdings = primer.watch.holdings();
    EXPECT_EQ(holdings.stored, 4810);
    EXPECT_EQ(holdings.total, 9020);
    EXPECT_EQ(SyncWatch::notStored(holdings.shortfalls),
              "Contact 1600/3000 and Opportunity 200/3000 not stored: no space left on this device; Lead 10/20 not "
              "stored");

    // Three of one reason; none short.
    EXPECT_EQ(SyncWatch::notStored({{"A", 1, 2, "full"}, {"B", 0, 2, "full"}, {"C", 1, 3, "full"}}),
              "A 1/2, B 0/2 and C 1/3 not stored: full");
    Primer whole;
    whole.store("Account", 1);
    whole.type("Account", 1, 1);
    whole.tell(PrimingStatus::completed(kLaunched));
    EXPECT_EQ(SyncWatch::notStored(whole.watch.holdings().shortfalls), "");
    // The count agrees with its noun.
    EXPECT_EQ(whole.watch.report(), "completed: Account 1/1 (1 record)");
}

}  // namespace
}  // namespace testsupport
