// A sync's progress as a person sees it: the line's counts and rate; in place on a terminal (rewritten,
// then cleared), else a line of its own at most every few seconds; nothing for a sync shorter than that.
#include "TestSupport/HostRunner/SyncProgress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace testsupport {
namespace {

using namespace std::chrono_literals;
using quintarel::PrimingCategoryProgressStatus;
using quintarel::PrimingProgressStatus;
using quintarel::PrimingStatus;

PrimingProgressStatus::Objects progress(std::initializer_list<std::tuple<const char*, int, int>> types) {
    PrimingProgressStatus::Objects objects;
    for (const auto& [type, done, total] : types) {
        objects[type] = std::make_shared<PrimingCategoryProgressStatus>(type, done, total, std::nullopt, std::nullopt,
                                                                        PrimingStatus::neverPrimed());
    }
    return objects;
}

TEST(SyncProgressTest, TheLineCountsEveryTypeAndTheRate) {
    EXPECT_EQ(SyncProgress::line(progress({{"Account", 1500, 5000}, {"Contact", 300, 5000}, {"Opportunity", 0, 5000}}),
                                 2.0),
              "  syncing: 1800 of 15000 records (Account 1500/5000, Contact 300/5000, Opportunity 0/5000), 900 a second");
    EXPECT_EQ(SyncProgress::line({}, 0), "  syncing: 0 of 0 records");
}

TEST(SyncProgressTest, InPlaceOnATerminalALineEverySecondsElsewhere) {
    const auto objects = progress({{"Account", 10, 20}});
    const SyncProgress::Clock::time_point start{};
    {
        std::ostringstream out;
        SyncProgress lines(out, false, start);
        lines.show(objects, start + 1s);  // too soon: a short sync prints nothing
        EXPECT_EQ(out.str(), "");
        lines.show(objects, start + 5s);
        lines.show(objects, start + 6s);
        lines.show(objects, start + 10s);
        EXPECT_EQ(out.str(), "  syncing: 10 of 20 records (Account 10/20), 2 a second\n"
                             "  syncing: 10 of 20 records (Account 10/20), 1 a second\n");
    }
    std::ostringstream out;
    {
        SyncProgress line(out, true, start);
        line.show(objects, start + 100ms);
        EXPECT_EQ(out.str(), "");
        line.show(objects, start + 1s);
        line.show(objects, start + 2s);
    }
    EXPECT_EQ(out.str(), "\r\033[K  syncing: 10 of 20 records (Account 10/20), 10 a second"
                         "\r\033[K  syncing: 10 of 20 records (Account 10/20), 5 a second"
                         "\r\033[K");
}

}  // namespace
}  // namespace testsupport
