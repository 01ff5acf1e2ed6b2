#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/HostRunner/EntryRunner.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/Tests/RunnerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

namespace testsupport {
namespace {

// Seconds as a line prints them ("0.38s"), in hundredths.
long hundredths(const std::string& text) { return std::lround(std::stod(text) * 100); }

// The figures of the first steps' lines are parts of the times they print: step 1's login, boot, tab and
// the rest make up the step's time; step 2's sync is the part before the step and the part it waited for,
// and that wait and the rest make up the step's time; step 3's opening and picture make up its time.
void expectFiguresThatAddUp(const std::string& text) {
    const std::string seconds = R"((\d+\.\d\d)s)";
    std::smatch step;
    ASSERT_TRUE(std::regex_search(text, step,
                                  std::regex("\n1 first tab: [^\n]*; login " + seconds + ", boot " + seconds + ", tab " +
                                             seconds + ", its icons and picture " + seconds + "; [^\n]* \\(" + seconds +
                                             "\\)\n")))
        << text;
    EXPECT_EQ(hundredths(step[1]) + hundredths(step[2]) + hundredths(step[3]) + hundredths(step[4]),
              hundredths(step[5]))
        << step[0];
    ASSERT_TRUE(std::regex_search(text, step,
                                  std::regex("\n2 sync: [^\n]*; the sync ran " + seconds + " from the wiring: " + seconds +
                                             " before this step, " + seconds +
                                             " waited for in it; the home's status card and its picture " + seconds +
                                             "; [^\n]* \\(" + seconds + "\\)\n")))
        << text;
    EXPECT_EQ(hundredths(step[2]) + hundredths(step[3]), hundredths(step[1])) << step[0];
    EXPECT_EQ(hundredths(step[3]) + hundredths(step[4]), hundredths(step[5])) << step[0];
    ASSERT_TRUE(std::regex_search(
        text, step,
        std::regex("\n3 record list: [^\n]*; opened in " + seconds + ", pictured in " + seconds + "; [^\n]* \\(" +
                   seconds + "\\)\n")))
        << text;
    EXPECT_EQ(hundredths(step[1]) + hundredths(step[2]), hundredths(step[3])) << step[0];
}

// The program's own entry on a fresh root, played as a user against the demo-mode server: the login
// screen, then the tour's steps in order, one line each, the dumps in the run folder's "dumps" and the
// pictures in its "screens". The offline story: offline, a record's phone edited into a draft, the draft
// listed, then online the server takes it once and holds the new number; the application rebuilt from the
// cache offline still lists the records; background telemetry reaches the server.
TEST(OfflineStoryTour, SignsInOnAFreshRootToursEveryStepAndTheOfflineEditReachesTheServerOnce) {
    const testing::TestDeadline deadline;
    TemporaryDataRoot folder{"OfflineStoryTour."};
    std::ostringstream output;
    PlatformServer* server = nullptr;
    EntryRunner::Options options{folder.path() / "run", 20, true, {},
                                 [&](PlatformServer& started) { server = &started; }};
    options.deadline = deadline.at();
    EntryRunner runner(std::move(options), output);
    try {
        runner.startUp();
        runner.tour();
        const auto summary = runner.finish();
        EXPECT_FALSE(summary.warm);
        EXPECT_EQ(summary.tabs, 4u);
        EXPECT_GE(summary.plugins, 2u);
        EXPECT_GE(summary.uploads, 1u);
        EXPECT_GE(summary.screens, 15);
        EXPECT_EQ(summary.drafts, 1u);
        EXPECT_EQ(summary.uploaded, 1u);
    } catch (const RunFailure& failure) {
        FAIL() << failure.step() << ": " << failure.what() << "\n" << output.str();
    }
    const auto text = output.str();
    // The run's lines, then the tour's folders, said as the tour starts.
    EXPECT_TRUE(testing::holdsInOrder(
        text, {"run folder: " + (folder.path() / "run").string() + " (logs in logs/)\nserver: ",
               "\ntour: pictures in screens-1/, dumps in dumps-1/, which screens/ and dumps/ name once the tour is "
               "whole\ndata root: "}));
    // One line a step, in the tour's order; no dump without --verbose.
    const std::vector<std::string> steps{
        "1 first tab: ", "2 sync: completed: Account 20/20, Contact 20/20, Opportunity 20/20 (60 records)",
        "3 record list: Accounts, 20 records listed; opened in ", "4 record page: ",
        "5 search: ", "6 records: ", "7 tools: ", "8 profile: ", "9 offline: the server stopped and the connectivity monitor saw it; the home says Offline",
        "10 offline edit: ", "11 drafts: 1 draft: update of ", "12 online: the server started and the home says Online; 1 of "
        "1 drafts uploaded once", "13 offline reboot: the server stopped; the app booted from the cache and lists "
        "Accounts: 20 records", "14 background: ", "summary: run=cold "};
    std::size_t at = 0;
    for (const auto& step : steps) {
        const auto found = text.find("\n" + step, at);
        ASSERT_NE(found, std::string::npos) << step << "\n" << text;
        at = found + 1;
    }
    EXPECT_NE(text.find("data root: "), std::string::npos) << text;
    EXPECT_EQ(text.find("AppTabBarController"), std::string::npos) << "dumps stay in their files\n" << text;
    const std::regex summaryLine(R"(\nsummary: run=cold login=\d+\.\d\ds boot=\d+\.\d\ds tab=\d+\.\d\ds )"
                                 R"(sync=\d+\.\d\ds list=\d+\.\d\ds lists=\d+\.\d\ds offline=\d+\.\d\ds )"
                                 R"(stall=\d+\.\d\ds services=\d+ plugins=\d+ )"
                                 R"(tabs=4 uploads=[1-9]\d* drafts=1 uploaded=1 screens=\d+ missingKeys=\d+ )"
                                 R"(missingImages=\d+ records=20/type stored=60/60 )"
                                 R"(peakRSS=[1-9]\d*MB\n)");
    EXPECT_TRUE(std::regex_search(text, summaryLine)) << text;
    const auto run = folder.path() / "run";
    for (const std::string name : {"first-tab", "home", "record-list", "record-page", "search", "records", "tools",
                                   "profile-menu", "offline-home", "offline-record", "offline-record-saved", "drafts",
                                   "drafts-after-upload", "online-record"}) {
        EXPECT_TRUE(std::filesystem::exists(run / "screens" / (name + ".png"))) << name;
        EXPECT_TRUE(std::filesystem::exists(run / "dumps" / (name + ".txt"))) << name;
    }
    // The server's record after the upload: the phone number the edit typed, taken once under the draft's
    // key.
    static const std::regex edited(R"(\n10 offline edit: (Account \d+): 4 fields; phone [^;]+ changed to ([^;]+);)");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(text, match, edited)) << text;
    const auto id = "Account-" + match[1].str().substr(8);
    const auto edits = server->recordEdits();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].id, id);
    EXPECT_TRUE(edits[0].key.has_value() && edits[0].key->starts_with("DRAFT-"));
    EXPECT_EQ(edits[0].fieldsJSON, R"({"Phone":")" + match[2].str() + R"("})");
    EXPECT_NE(server->storedRecord(id).value_or("").find(match[2].str()), std::string::npos);
    EXPECT_NE(text.find("the record page shows " + match[2].str()), std::string::npos) << text;

    expectFiguresThatAddUp(text);

    std::ifstream firstTab(run / "dumps" / "first-tab.txt");
    const std::string dump{std::istreambuf_iterator<char>(firstTab), std::istreambuf_iterator<char>()};
    EXPECT_NE(dump.find("AppTabBarController"), std::string::npos) << dump;
    // The log is private like the data root's files.
    const auto log = run / "logs" / "host.log";
    ASSERT_TRUE(std::filesystem::exists(log));
    EXPECT_EQ(std::filesystem::status(log).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// --verbose prints each step's dumps under its line as well.
TEST(OfflineStoryTour, VerbosePrintsTheDumpsUnderTheirSteps) {
    const testing::TestDeadline deadline;
    TemporaryDataRoot folder{"OfflineStoryTourVerbose."};
    std::ostringstream output;
    EntryRunner::Options options{folder.path() / "run", 5, true, {}, {}};
    options.verbose = true;
    options.deadline = deadline.at();
    EntryRunner runner(options, output);
    try {
        runner.startUp();
        runner.tourRecordList();
    } catch (const RunFailure& failure) {
        FAIL() << failure.step() << ": " << failure.what() << "\n" << output.str();
    }
    const auto text = output.str();
    const auto line = text.find("3 record list: ");
    ASSERT_NE(line, std::string::npos) << text;
    EXPECT_NE(text.find("\nrecord-list:\nWindow 390x844", line), std::string::npos) << text;
}

// Two runs in one process (the tests of a binary run by hand): the second signs in on its own login screen
// and shows its first tab, as the first did.
TEST(OfflineStoryTour, ASecondRunInTheSameProcessSignsInAgain) {
    const testing::TestDeadline deadline;
    for (const std::string name : {"first", "second"}) {
        SCOPED_TRACE(name);
        TemporaryDataRoot folder{"OfflineStoryTourTwice."};
        std::ostringstream output;
        EntryRunner::Options options{folder.path() / "run", 5, true, {}, {}};
        options.deadline = deadline.at();
        EntryRunner runner(std::move(options), output);
        try {
            runner.startUp();
        } catch (const RunFailure& failure) {
            FAIL() << failure.step() << ": " << failure.what() << "\n" << output.str();
        }
        EXPECT_NE(output.str().find("\n1 first tab: "), std::string::npos) << output.str();
    }
}

}  // namespace
}  // namespace testsupport
