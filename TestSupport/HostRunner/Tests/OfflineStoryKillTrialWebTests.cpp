// A run killed (SIGKILL) at moments spread over its offline edit and upload leaves a data root the next run
// opens, with the edit on the server once or, when the kill came before the save was kept, not at all:
// never twice, never lost once saved. Bench/OfflineEditKillBench runs many more such trials.
#include "TestSupport/HostRunner/OfflineEditTrial.h"
#include "TestSupport/HostRunner/Tests/RunnerTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace testsupport {
namespace {

using namespace std::chrono_literals;

// The edit is typed half a second after going offline, saved half a second later, and the connection comes
// back half a second after that, when the upload goes.
constexpr std::chrono::milliseconds kOfflineSpan{1500};
constexpr std::chrono::milliseconds kUploadSpan{150};

TEST(OfflineStoryKillTrials, AKilledEditIsOnTheServerOnceOrNeverAndNeverLostOnceSaved) {
    testing::RunFolder folder;
    const OfflineEditTrial trial(TARVELLE_RUN_PATH, folder.path(), 5);
    std::string error;
    ASSERT_TRUE(trial.prepare(error)) << error;
    const auto seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> within(0, 1);
    struct Moment {
        OfflineEditAnchor anchor;
        std::chrono::milliseconds from, to;
    };
    // Before the edit is saved, while it waits as a draft, and while it uploads.
    const Moment moments[] = {{OfflineEditAnchor::offline, 0ms, kOfflineSpan / 2},
                              {OfflineEditAnchor::offline, kOfflineSpan / 2, kOfflineSpan},
                              {OfflineEditAnchor::online, 0ms, kUploadSpan}};
    int index = 0;
    for (const auto& moment : moments) {
        const auto killAfter = moment.from + std::chrono::milliseconds(static_cast<long>(
                                                 within(random) * static_cast<double>((moment.to - moment.from).count())));
        const auto outcome = trial.run(index, moment.anchor, killAfter);
        EXPECT_TRUE(outcome.sound()) << "seed " << seed << ", trial " << index << ": " << outcome.describe();
        ++index;
    }
}

}  // namespace
}  // namespace testsupport
