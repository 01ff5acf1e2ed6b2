// A sync's progress as a person sees it: the downloaded records of the server's list, never more than its
// total, those new in this sync and this sync's rate (earlier syncs' records are not this sync's speed);
// before the sync reports, no earlier sync's counts, and once a sync ran, never that one has yet to start. In
// place on a terminal (rewritten, then cleared), else a line of its own at most every few seconds; nothing for
// a sync shorter than that. In place, each rewrite fits the window as wide as it is then, which the terminal's
// own size says (else COLUMNS).
#include "TestSupport/HostRunner/SyncProgress.h"
#include "TestSupport/HostRunner/Tests/TerminalScreen.h"
#include "TestSupport/HostRunner/WindowColumns.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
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
        SyncProgress line(out, true, start, SyncProgress::Columns{});  // a window of unknown width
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
            SyncProgress line(out, inPlace, start, SyncProgress::Columns{});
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

const SyncProgress::Counts kNineHundred =
    downloading({{"Account", 500, 3000}, {"Contact", 400, 3000}, {"Opportunity", 0, 3000}}, 300, 2.5);

TEST(SyncProgressTest, AWindowTooNarrowForTheWholeLineGetsItsShorterFormsThenTheCountCutShort) {
    struct Case {
        std::size_t columns;
        SyncProgress::Counts counts;
        const char* line;
    };
    const std::vector<Case> cases{
        {137, kNineHundred,
         "  syncing: 900 of 9000 records downloaded, 300 new in this sync (Account 500/3000, Contact "
         "400/3000, Opportunity 0/3000), 120 a second"},
        {136, kNineHundred, "  syncing: 900 of 9000 records downloaded, 300 new in this sync, 120 a second"},
        {80, kNineHundred, "  syncing: 900 of 9000 records downloaded, 300 new in this sync, 120 a second"},
        {79, kNineHundred, "  syncing: 900 of 9000 records downloaded, 300 new in this sync"},
        {60, kNineHundred, "  syncing: 900 of 9000 records downloaded"},
        {30, kNineHundred, "  syncing: 900 of 9000 r..."},
        {5, kNineHundred, ".."},
        {3, kNineHundred, ""},
        {30, {Phase::listing, {}, 0, 1}, "  syncing: reading the s..."},
        // A character takes one column, whatever its bytes.
        {79, downloading({{"\xc3\x84", 1, 2}}, 1, 1),
         "  syncing: 1 of 2 records downloaded, 1 new in this sync (\xc3\x84 1/2), 1 a second"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.columns);
        EXPECT_EQ(SyncProgress::fitted(testCase.counts, testCase.columns), testCase.line);
    }
}

// In a window of 80 columns (then 40: the window was made narrower meanwhile) every rewrite shows one row that
// fits, with room for the terminal's echo of a Ctrl-C, so the next clears all of it, and the end leaves nothing
// behind.
TEST(SyncProgressTest, InPlaceEachRewriteFitsTheWindowAsItIsThenAndLeavesNothingBehind) {
    const SyncProgress::Clock::time_point start{};
    std::size_t columns = 80;
    testing::TerminalScreen screen(columns);
    std::ostringstream out;
    std::size_t read = 0;
    const auto shown = [&] {
        screen.write(out.str().substr(read));
        read = out.str().size();
        return screen.shownRows();
    };
    {
        SyncProgress line(out, true, start, [&] { return std::optional<std::size_t>(columns); });
        for (int second = 1; second <= 8; ++second) {
            SCOPED_TRACE(second);
            if (second == 5) {
                columns = 40;
                screen.resize(columns);
            }
            line.show(downloading({{"Account", 375 * second, 3000},
                                   {"Contact", 300 * second, 3000},
                                   {"Opportunity", 25 * second, 3000}},
                                  700 * second, second),
                      start + std::chrono::seconds(second));
            shown();
            screen.write("^C");  // a Ctrl-C typed now, as the terminal echoes it
            const auto rows = screen.shownRows();
            ASSERT_EQ(rows.size(), 1u) << ::testing::PrintToString(rows);
            EXPECT_LT(rows.front().size(), columns) << rows.front();
            EXPECT_TRUE(rows.front().starts_with("  syncing: " + std::to_string(700 * second) + " of 9000 "))
                << rows.front();
        }
    }
    EXPECT_EQ(shown(), std::vector<std::string>{});
}

// A session's short line tells a running sync without the line's indent; not one that reads the server's list
// while the server is out of reach (it fails at once: right after going offline it would be told for a moment).
TEST(SyncProgressTest, TheShortLineTellsNoSyncThatCannotReachTheServer) {
    struct Case {
        const char* what;
        SyncProgress::Counts counts;
        bool reachable;
        std::optional<std::string> said;
    };
    const std::vector<Case> cases{
        {"no sync", {Phase::waiting, {}, 0, 0}, true, std::nullopt},
        {"reading the list", {Phase::listing, {}, 0, 1}, true, "syncing: reading the server's priming list"},
        {"reading the list out of reach", {Phase::listing, {}, 0, 1}, false, std::nullopt},
        {"downloading, then out of reach", downloading({{"Account", 10, 20}}, 10, 5), false,
         "syncing: 10 of 20 records downloaded, 10 new in this sync (Account 10/20), 2 a second"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        EXPECT_EQ(SyncProgress::shortLine(testCase.counts, testCase.reachable), testCase.said);
    }
}

// Restores an environment variable as it was.
class SavedVariable {
public:
    explicit SavedVariable(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) value_ = value;
    }
    ~SavedVariable() {
        if (value_) {
            ::setenv(name_, value_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    SavedVariable(const SavedVariable&) = delete;
    SavedVariable& operator=(const SavedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> value_;
};

TEST(SyncProgressTest, TheWindowsColumnsAreTheTerminalsSizeAsItIsNowElseColumns) {
    const SavedVariable saved("COLUMNS");
    ::setenv("COLUMNS", "72", 1);
    winsize size{24, 80, 0, 0};
    int controller = -1;
    int terminal = -1;
    ASSERT_EQ(::openpty(&controller, &terminal, nullptr, nullptr, &size), 0);
    EXPECT_EQ(windowColumns(terminal), std::optional<std::size_t>(80));
    size.ws_col = 50;
    ASSERT_EQ(::ioctl(controller, TIOCSWINSZ, &size), 0);
    EXPECT_EQ(windowColumns(terminal), std::optional<std::size_t>(50));
    // A terminal whose size was never set, and no terminal: COLUMNS, when it holds a width.
    size.ws_col = 0;
    ASSERT_EQ(::ioctl(controller, TIOCSWINSZ, &size), 0);
    EXPECT_EQ(windowColumns(terminal), std::optional<std::size_t>(72));
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    EXPECT_EQ(windowColumns(pipeEnds[1]), std::optional<std::size_t>(72));
    for (const char* unusable : {"", "0", "wide", "-80", "99999999999999999999"}) {
        ::setenv("COLUMNS", unusable, 1);
        EXPECT_EQ(windowColumns(pipeEnds[1]), std::nullopt) << unusable;
    }
    ::unsetenv("COLUMNS");
    EXPECT_EQ(windowColumns(pipeEnds[1]), std::nullopt);
    for (const int descriptor : {controller, terminal, pipeEnds[0], pipeEnds[1]}) ::close(descriptor);
}

}  // namespace
}  // namespace testsupport
