// A sync's progress as a person sees it: the downloaded records of the server's list, never more than its
// total, those new in this sync and this sync's rate (earlier syncs' records are not this sync's speed);
// before the sync reports, no earlier sync's counts, and once a sync ran, never that one has yet to start. In
// place on a terminal (rewritten, then cleared), else a line of its own at most every few seconds; nothing for
// a sync shorter than that.
#include "TestSupport/HostRunner/SyncProgress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace testsupport {
namespace {

using namespace std::chrono_literals;
using Phase = SyncProgress::Phase;

SyncProgress::Counts downloading(std::vector<SyncProgress::Type> types, std::int64_t added, double seconds) {
    return {Phase::downloading, std::move(types), added, seconds};
}

TEST(SyncProgressTest, TheLineCountsWhatIsDownloadedOfTheTotalAndThisSyncsRate) {
    struct Case {
        const char* what;
        SyncProgress::Counts counts;
        const char* line;
    };
    const std::vector<Case> cases{
        {"a cold sync", downloading({{"Account", 1500, 5000}, {"Contact", 300, 5000}, {"Opportunity", 0, 5000}}, 1800, 2.0),
         "  syncing: 1800 of 15000 records downloaded, 1800 new in this sync (Account 1500/5000, Contact 300/5000, "
         "Opportunity 0/5000), 900 a second"},
        {"a delta sync over records downloaded before: the rate is this sync's",
         downloading({{"Account", 20000, 20010}}, 4, 2.0),
         "  syncing: 20000 of 20010 records downloaded, 4 new in this sync (Account 20000/20010), 2 a second"},
        {"a type that holds more than the server now lists shows its total",
         downloading({{"Account", 20001, 20000}}, 1, 1.0),
         "  syncing: 20000 of 20000 records downloaded, 1 new in this sync (Account 20000/20000), 1 a second"},
        {"the start of a sync", downloading({}, 0, 0), "  syncing: 0 of 0 records downloaded, 0 new in this sync"},
        {"before the sync has the server's list", {Phase::listing, {{"Account", 600, 600}}, 0, 3.0},
         "  syncing: reading the server's priming list"},
        {"before the sync asked for starts", {Phase::waiting, {{"Account", 600, 600}}, 0, 0},
         "  syncing: waiting for the sync to start"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        EXPECT_EQ(SyncProgress::line(testCase.counts), testCase.line);
    }
}

TEST(SyncProgressTest, InPlaceOnATerminalALineEverySecondsElsewhere) {
    const SyncProgress::Clock::time_point start{};
    const auto at = [](double seconds) { return downloading({{"Account", 10, 20}}, 10, seconds); };
    {
        std::ostringstream out;
        SyncProgress lines(out, false, start);
        lines.show(at(1), start + 1s);  // too soon: a short sync prints nothing
        EXPECT_EQ(out.str(), "");
        lines.show(at(5), start + 5s);
        lines.show(at(6), start + 6s);
        lines.show(at(10), start + 10s);
        EXPECT_EQ(out.str(), "  syncing: 10 of 20 records downloaded, 10 new in this sync (Account 10/20), 2 a second\n"
                             "  syncing: 10 of 20 records downloaded, 10 new in this sync (Account 10/20), 1 a second\n");
    }
    std::ostringstream out;
    {
        SyncProgress line(out, true, start);
        line.show(at(0.1), start + 100ms);
        EXPECT_EQ(out.str(), "");
        line.show(at(1), start + 1s);
        line.show(at(2), start + 2s);
    }
    EXPECT_EQ(out.str(), "\r\033[K  syncing: 10 of 20 records downloaded, 10 new in this sync (Account 10/20), 10 a second"
                         "\r\033[K  syncing: 10 of 20 records downloaded, 10 new in this sync (Account 10/20), 5 a second"
                         "\r\033[K");
}

// The watch says "waiting" again as soon as the sync ends: its last words are still the sync's counts, on
// a terminal and off one, also when the end is first seen after an interval.
TEST(SyncProgressTest, OnceASyncRanTheLineNeverSaysOneHasYetToStart) {
    const SyncProgress::Clock::time_point start{};
    const SyncProgress::Counts waiting{Phase::waiting, {{"Account", 20, 20}}, 0, 0};
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "on a terminal" : "off a terminal");
        std::ostringstream out;
        {
            SyncProgress line(out, inPlace, start);
            line.show(waiting, start + 6s);
            line.show(downloading({{"Account", 10, 20}}, 10, 6), start + 12s);
            line.show(downloading({{"Account", 15, 20}}, 15, 7), start + 13s);  // too soon to show
            line.show(waiting, start + 20s);
            line.show(waiting, start + 30s);
        }
        EXPECT_EQ(out.str().find("syncing: waiting"), out.str().rfind("syncing: waiting")) << out.str();
        EXPECT_NE(out.str().rfind("10 of 20 records downloaded"), std::string::npos) << out.str();
        EXPECT_LT(out.str().rfind("syncing: waiting"), out.str().rfind("10 of 20 records downloaded")) << out.str();
    }
}

}  // namespace
}  // namespace testsupport
