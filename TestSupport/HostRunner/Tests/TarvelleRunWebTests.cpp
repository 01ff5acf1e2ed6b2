// tarvelle-run as a program in child processes. Under scripts/headless, as scripts/run runs it: Ctrl-C
// typed in the run's terminal ends the run with one line (where it stopped, the drafts left) and exit
// status 130, SIGTERM sent to the script alone with its failing step, the error screen's dump and the log's
// tail and exit status 1; either way the server is stopped and nothing of the run (the runner, the display
// server) is left running, nor when the test lets the run go early; in an
// interactive session Ctrl-C cancels the command instead, and Ctrl-D or a second Ctrl-C end it; an upload
// while the prompt waits is told then, on a terminal above the line being typed. A warm
// run over fewer records than its data root was synced from reports what the store holds. A run whose kept
// app cannot start ends as soon as the app shows so, and says what to do. One run at a time in a run folder:
// a second stops at once and takes nothing of the first; a kept port another program holds stops a warm run
// and moves a cold one, each saying so; scripts/headless hands the caller's descriptors to its command only,
// keeps the display until what the command started has ended and puts back the terminal settings a killed
// command changed.
#include "TestSupport/HostRunner/ChildRun.h"
#include "TestSupport/HostRunner/Tests/RunnerTestSupport.h"
#include "TestSupport/HostRunner/Tests/TerminalScreen.h"

#include <gtest/gtest.h>


#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <utility>
#include <vector>

namespace testsupport {
namespace {

using testing::accepts;

// The process ids and command lines of the running processes whose command line names `text`.
std::vector<std::pair<pid_t, std::string>> processesNaming(const std::string& text) {
    std::vector<std::pair<pid_t, std::string>> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        auto line = testing::readFile(entry.path() / "cmdline");
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (line.find(text) == std::string::npos) continue;
        try {
            found.emplace_back(std::stoi(entry.path().filename().string()), line);
        } catch (const std::exception&) {
        }
    }
    return found;
}

// The session of process `pid` (the sixth field of its stat line), or -1.
pid_t sessionOf(pid_t pid) {
    const auto stat = testing::readFile("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string state;
    pid_t parent = 0;
    pid_t group = 0;
    pid_t session = -1;
    fields >> state >> parent >> group >> session;
    return session;
}

// tarvelle-run under scripts/headless on a terminal of its own, as scripts/run runs it, over the run folder
// "run" in `folder` with `arguments`. The display's files go to the test's folder too, so that a display
// server left behind is found.
ChildRun onATerminal(const testing::RunFolder& folder, const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"TMPDIR=" + folder.path().string(), HEADLESS_PATH, TARVELLE_RUN_PATH,
                                     "--run-folder", (folder.path() / "run").string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return ChildRun("/usr/bin/env", command, ChildRun::Output::terminal);
}

TEST(TarvelleRunWebTest, CtrlCInTheTerminalOrSigtermToTheScriptEndsTheRunWithItsStepAndLeavesNothingRunning) {
    struct Case {
        const char* name;
        bool typed;  // Ctrl-C typed on the terminal, else SIGTERM to the script's process only
    };
    const testing::TestDeadline deadline;
    for (const auto& signal : {Case{"Ctrl-C", true}, Case{"SIGTERM", false}}) {
        SCOPED_TRACE(signal.name);
        testing::RunFolder folder;
        const auto runFolder = (folder.path() / "run").string();
        auto child = onATerminal(folder, {"--records", "600"});
        // Signalled during the first sync.
        ASSERT_TRUE(child.waitForLine("1 first tab: ", deadline.left())) << child.text();
        const int port = std::stoi(testing::readFile(folder.path() / "run" / "port"));
        EXPECT_TRUE(accepts(port));
        // The script leads the terminal's session; the runner, and with it the web engine's processes it
        // starts, are out of it, so that the terminal's Ctrl-C reaches none of them but through the script.
        auto runners = processesNaming(runFolder);
        std::erase_if(runners, [](const auto& process) { return !process.second.starts_with(TARVELLE_RUN_PATH); });
        ASSERT_EQ(runners.size(), 1u);
        EXPECT_NE(sessionOf(runners.front().first), child.pid());

        if (signal.typed) {
            child.type("\x03");
        } else {
            child.signal(SIGTERM);
        }
        const auto& text = child.text();
        if (signal.typed) {
            // The user's wish, no failure: one line, no dump.
            EXPECT_EQ(child.wait(deadline.left()), 130) << text;
            // (The line follows the progress line it clears, or the terminal's echo of the Ctrl-C.)
            EXPECT_TRUE(std::regex_search(
                text, std::regex("stopped at step 2, sync \\(Ctrl-C\\); no draft waits on this device\r?\n$")))
                << text;
            EXPECT_EQ(text.find("\nscreen:"), std::string::npos) << text;
            EXPECT_EQ(text.find("log tail:"), std::string::npos) << text;
        } else {
            EXPECT_EQ(child.wait(deadline.left()), 1) << text;
            EXPECT_TRUE(std::regex_search(text, std::regex("run failed at step \"[^\"]+\": interrupted by a signal\r?\n"
                                                           "screen:\r?\nWindow 390x844\r?\n  AppTabBarController")))
                << text;
            EXPECT_TRUE(std::regex_search(text, std::regex("\nlog tail:\r?\n  \\[Tarvelle/"))) << text;
        }
        EXPECT_EQ(text.find("summary: "), std::string::npos) << text;
        EXPECT_FALSE(accepts(port));
        EXPECT_EQ(processesNaming(folder.path().string()), (std::vector<std::pair<pid_t, std::string>>{}));
    }
    // A run let go before its end, as a failed assertion leaves it, is asked to end and leaves nothing
    // running either.
    testing::RunFolder folder;
    {
        auto child = onATerminal(folder, {"--records", "600"});
        ASSERT_TRUE(child.waitForLine("1 first tab: ", deadline.left())) << child.text();
    }
    EXPECT_EQ(processesNaming(folder.path().string()), (std::vector<std::pair<pid_t, std::string>>{}));
}

// Ctrl-C typed between two steps: the stop line names the step as its lines do, and starts at the margin, not
// after the terminal's "^C".
TEST(TarvelleRunWebTest, TheStopLineOfACtrlCBetweenStepsStartsAtTheMargin) {
    const testing::TestDeadline deadline;
    testing::RunFolder folder;
    auto child = onATerminal(folder, {"--records", "5", "--fresh"});
    ASSERT_TRUE(child.waitForLine("3 record list: ", deadline.left())) << child.text();
    child.type("\x03");
    EXPECT_EQ(child.wait(deadline.left()), 130) << child.text();
    EXPECT_TRUE(std::regex_search(child.text(),
                                  std::regex("\r\033\\[Kstopped (after step 3, record list|at step 4, record page) "
                                             "\\(Ctrl-C\\)")))
        << child.text();
    testing::TerminalScreen screen(ChildRun::kColumns);
    screen.write(child.text());
    EXPECT_TRUE(screen.shownRows().back().starts_with("stopped ")) << screen.shownRows().back();
}

// tarvelle-run --interactive on a terminal, under scripts/headless as scripts/run runs it.
ChildRun sessionOnATerminal(const testing::RunFolder& folder) {
    return onATerminal(folder, {"--records", "5", "--fresh", "--interactive"});
}

// Ctrl-C during a wait cancels it and gives the prompt back; Ctrl-C at the prompt keeps the session, also
// right after the first when keys were typed between (it clears the line they made); an unknown command and an
// edit off a record page are answered at once; Ctrl-D with a draft pending ends the session with exit 0 and
// one line that counts the draft.
TEST(TarvelleRunWebTest, AnInteractiveSessionAnswersCtrlCAndEndsAtCtrlDNamingItsPendingDrafts) {
    const testing::TestDeadline deadline;
    testing::RunFolder folder;
    auto child = sessionOnATerminal(folder);
    ASSERT_TRUE(child.waitForText("commands: ", deadline.left())) << child.text();
    child.type("wait 30\n");
    ASSERT_TRUE(child.waitForText("waiting 30 s (Ctrl-C cancels)", deadline.left())) << child.text();
    child.type("\x03");
    ASSERT_TRUE(child.waitForText("wait: cancelled (Ctrl-C)", deadline.left())) << child.text();
    ASSERT_TRUE(child.waitForText("shown: tab Offline", deadline.left())) << child.text();
    child.type("tab");
    ASSERT_TRUE(child.waitForShown("> tab", deadline.left())) << child.text();
    child.type("\x03");
    child.type("tabs\n");
    ASSERT_TRUE(child.waitForText("3 Tools", deadline.left())) << child.text();
    EXPECT_EQ(child.text().find("session ended"), std::string::npos) << child.text();
    child.type("\x03");
    child.type("frobnicate\n");
    ASSERT_TRUE(child.waitForText("unknown command \"frobnicate\"; commands: ", deadline.left())) << child.text();
    child.type("edit Phone 1\n");
    ASSERT_TRUE(child.waitForText("failed: edit: no record page is shown", deadline.left())) << child.text();
    child.type("tap packlet_object_row\nwait 1\ntap packlet_record_row\nwait 2\noffline\nedit Phone (628) 555-0142\nsave\n");
    ASSERT_TRUE(child.waitForText("save: Saved on this device as a draft", deadline.left())) << child.text();
    ASSERT_TRUE(child.waitForText("; drafts 1", deadline.left())) << child.text();
    child.type("\x04");
    EXPECT_EQ(child.wait(deadline.left()), 0) << child.text();
    const auto& text = child.text();
    EXPECT_NE(text.find("\nsession ended; 1 draft waits on this device: it uploads at the next start when the server "
                        "can be reached"),
              std::string::npos)
        << text;
    for (const char* failure : {"run failed", "log tail:", "interrupted by a signal"}) {
        EXPECT_EQ(text.find(failure), std::string::npos) << failure << "\n" << text;
    }
}

// A second Ctrl-C right after the answer to the first ends the session, with exit 0 and one line.
TEST(TarvelleRunWebTest, ASecondCtrlCRightAfterTheFirstEndsTheSession) {
    const testing::TestDeadline deadline;
    testing::RunFolder folder;
    auto child = sessionOnATerminal(folder);
    ASSERT_TRUE(child.waitForText("commands: ", deadline.left())) << child.text();
    child.type("\x03");
    // The line of the first Ctrl-C ends once the session has answered it.
    ASSERT_TRUE(child.waitForText("^C", deadline.left())) << child.text();
    child.type("\x03");
    EXPECT_EQ(child.wait(deadline.left()), 0) << child.text();
    const auto& text = child.text();
    // (The terminal drops what is not read yet when a Ctrl-C comes: the line may follow its echo.)
    EXPECT_TRUE(std::regex_search(text, std::regex("session ended; no draft waits on this device\r?\n$"))) << text;
    EXPECT_EQ(text.find("run failed"), std::string::npos) << text;
}

// A kept data root synced from more records than the server now offers: the sync step says what the store
// holds, as the offline screens list it, not a count above the server's.
TEST(TarvelleRunWebTest, AWarmRunOverFewerRecordsThanItsDataRootWasSyncedFromReportsWhatIsStored) {
    const testing::TestDeadline deadline;
    testing::RunFolder folder;
    const auto run = [&](const std::string& records, bool fresh) {
        std::vector<std::string> arguments{"--run-folder", folder.path().string(), "--records", records};
        if (fresh) arguments.push_back("--fresh");
        ChildRun child(TARVELLE_RUN_PATH, arguments);
        EXPECT_TRUE(child.waitForLine("summary: ", deadline.left())) << child.text();
        EXPECT_EQ(child.wait(deadline.left()), 0) << child.text();
        return child.text();
    };
    const auto cold = run("30", true);
    EXPECT_NE(cold.find("2 sync: completed: Account 30/30, Contact 30/30, Opportunity 30/30 (90 records)"),
              std::string::npos)
        << cold;
    const auto warm = run("20", false);
    const std::vector<std::string> expected{
        "2 sync: completed: Account 20/20, Contact 20/20, Opportunity 20/20 (60 records)",
        "lists Accounts: 20 records", "summary: run=warm ", " records=20/type "};
    for (const auto& line : expected) {
        EXPECT_NE(warm.find(line), std::string::npos) << line << "\n" << warm;
    }
}

// Ctrl-C during a session's sync stops the waiting and says so: the primer cannot stop its sync, which goes
// on, and the line of what is shown tells how far it is. The progress line fits the terminal's 80 columns at
// each rewrite: none leaves a row behind.
TEST(TarvelleRunWebTest, CtrlCDuringASessionsSyncStopsTheWaitingAndTheSyncGoesOn) {
    const testing::TestDeadline deadline;
    testing::RunFolder folder;
    auto child = onATerminal(folder, {"--records", "4000", "--fresh", "--interactive"});
    ASSERT_TRUE(child.waitForText("commands: ", deadline.left())) << child.text();
    child.type("sync\n");
    // Once the progress line shows the sync downloading (rewritten in place, so not a whole line yet).
    ASSERT_TRUE(child.waitForShown(" records downloaded, ", deadline.left())) << child.text();
    child.type("\x03");
    ASSERT_TRUE(child.waitForText("sync: stopped waiting (Ctrl-C); the sync goes on in the app", deadline.left()))
        << child.text();
    ASSERT_TRUE(child.waitForText("shown: tab Offline", deadline.left())) << child.text();
    EXPECT_TRUE(std::regex_search(child.text(), std::regex("shown: [^\n]*; syncing: \\d+ of 12000 records downloaded")))
        << child.text();
    EXPECT_EQ(child.text().find("sync: cancelled"), std::string::npos) << child.text();
    child.type("quit\n");
    EXPECT_EQ(child.wait(deadline.left()), 0) << child.text();
    testing::TerminalScreen screen(ChildRun::kColumns);
    screen.write(child.text());
    for (const auto& row : screen.shownRows()) EXPECT_FALSE(row.starts_with("  syncing: ")) << row;
}

// tarvelle-run --interactive reading its commands from a pipe.
ChildRun sessionOnAPipe(const testing::RunFolder& folder) {
    return ChildRun(TARVELLE_RUN_PATH,
                    {"--run-folder", (folder.path() / "run").string(), "--records", "5", "--fresh", "--interactive"},
                    ChildRun::Output::pipeWithInput);
}

// Step 1 says what the home's status card says, or why it shows none: on warm runs, whose first sync (a short
// delta) may have ended by then, the card that comes back after it is waited for, never a bare "no status
// card".
TEST(TarvelleRunWebTest, StepOneSaysTheHomesStatusCardOrThatTheFirstSyncRuns) {
    const testing::TestDeadline deadline;
    testing::RunFolder folder;
    const std::regex said(
        "\n1 first tab: My Offline Records, (Online|no status card while the first sync (runs|ran)), 3 "
        "object types; ");
    for (int run = 0; run < 11; ++run) {
        SCOPED_TRACE(run);
        std::vector<std::string> arguments{"--run-folder", (folder.path() / "run").string(), "--interactive"};
        if (run == 0) arguments.push_back("--fresh");
        ChildRun child(TARVELLE_RUN_PATH, arguments, ChildRun::Output::pipeWithInput);
        // Each run syncs to the end, as a tour does, so the next starts warm from the whole set.
        child.send("sync\nquit\n");
        child.closeInput();
        ASSERT_EQ(child.wait(deadline.left()), 0) << child.text();
        EXPECT_TRUE(std::regex_search(child.text(), said)) << child.text();
    }
}

// What a session shows is what the app shows: after a sync the home's status card (which the app hides while
// any sync runs) says Online, as in the tour; after Clear caches a tap on the home answers at once that the
// runtime was reset, and `reload` starts it again. A number with a blank after it is taken.
TEST(TarvelleRunWebTest, ASessionShowsTheHomesStatusCardAndAnswersAtOnceAfterClearCaches) {
    const testing::TestDeadline deadline;
    testing::RunFolder folder;
    auto child = sessionOnAPipe(folder);
    child.send("sync\ntab 3 \ntap \"Clear caches\"\nwait 1\ntab 0\ntap \"Accounts\"\nreload\ntap \"Accounts\"\nquit\n");
    child.closeInput();
    ASSERT_EQ(child.wait(deadline.left()), 0) << child.text();
    const auto& text = child.text();
    const std::vector<std::string> inOrder{
        "sync: completed: Account 5/5, Contact 5/5, Opportunity 5/5 (15 records); the home says Online\n",
        "shown: tab Offline, screen \"My Offline Records\"; server running, online; drafts 0; the home says Online\n",
        "shown: tab Tools, screen \"Tools\"; server running, online; the runtime was reset by Clear caches; `reload` "
        "starts it again\n",
        "failed: tap: the runtime was reset by Clear caches; `reload` starts it again\n",
        "shown: tab Offline, screen \"Accounts\"",
        "session ended; no draft waits on this device\n",
    };
    ASSERT_TRUE(testing::holdsInOrder(text, inOrder));
}

// The app goes on while the prompt waits for a line: a draft saved offline uploads once the server is back
// and the connectivity monitor's next check sees it, with no command typed meanwhile, and the session says
// so when it happens.
TEST(TarvelleRunWebTest, TheAppGoesOnWhileTheSessionsPromptWaitsAndTellsTheUploadWhenItHappens) {
    const testing::TestDeadline deadline;
    testing::RunFolder folder;
    auto child = sessionOnAPipe(folder);
    child.send("tap packlet_object_row\nwait 1\ntap packlet_record_row\nwait 2\noffline\nedit Phone (628) 555-0177\nsave\n"
               "server start\n");
    ASSERT_TRUE(child.waitForText("server: running", deadline.left())) << child.text();
    ASSERT_TRUE(child.waitForText("> uploaded: the draft of Account-1 (Phone) reached the server", deadline.left()))
        << child.text();
    EXPECT_NE(testing::readFile(folder.path() / "run" / "server" / "record-edits.jsonl").find("(628) 555-0177"),
              std::string::npos)
        << child.text();
    child.send("quit\n");
    child.closeInput();
    ASSERT_EQ(child.wait(deadline.left()), 0) << child.text();
    EXPECT_TRUE(std::regex_search(child.text(), std::regex("session ended; no draft waits on this device\n$")))
        << child.text();
}

// On a terminal the upload that happens while the prompt waits is told on a line of its own, and the line
// being typed is drawn again under it, whole: what is typed after it completes the same command.
TEST(TarvelleRunWebTest, OnATerminalTheUploadIsToldAboveTheLineBeingTyped) {
    const testing::TestDeadline deadline;
    testing::RunFolder folder;
    auto child = sessionOnATerminal(folder);
    ASSERT_TRUE(child.waitForText("commands: ", deadline.left())) << child.text();
    child.type(
        "tap packlet_object_row\nwait 1\ntap packlet_record_row\nwait 2\noffline\nedit Phone (628) 555-0178\nsave\n");
    ASSERT_TRUE(child.waitForText("save: Saved on this device as a draft", deadline.left())) << child.text();
    child.type("server start\n");
    ASSERT_TRUE(child.waitForText("server: running", deadline.left())) << child.text();
    child.type("tab");
    ASSERT_TRUE(child.waitForText("uploaded: the draft of Account-1 (Phone) reached the server", deadline.left()))
        << child.text();
    child.type("s\n");
    ASSERT_TRUE(child.waitForText("3 Tools", deadline.left())) << child.text();
    // (Told at the prompt, as the monitor's check comes a while after the server's start.)
    EXPECT_NE(
        child.text().find("\r\033[Kuploaded: the draft of Account-1 (Phone) reached the server\r\n\r\033[K> tabs\r\n"),
        std::string::npos)
        << child.text();
    child.type("quit\n");
    EXPECT_EQ(child.wait(deadline.left()), 0) << child.text();
}

// tarvelle-run in a child process with its standard error on its output.
ChildRun runWithErrors(std::vector<std::string> arguments, ChildRun::Output output = ChildRun::Output::pipe) {
    arguments.insert(arguments.begin(), {"-c", "exec \"$0\" \"$@\" 2>&1", TARVELLE_RUN_PATH});
    return ChildRun("/bin/sh", std::move(arguments), output);
}

// A free port of 127.0.0.1 (free when asked).
int freePort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(socket);
    return ntohs(address.sin_port);
}

// The run folder's server moved to another port: the app its data root keeps came from the old one and
// cannot start from the new one. The boot's wait ends as soon as the error screen is up (not after the
// first tab's 120 s), naming its texts and what to do; the failure keeps its dump.
// A cold run in `runFolder` that quits once the app has started, leaving its data root for a warm run.
void keepADataRoot(const std::string& runFolder, const testing::TestDeadline& deadline) {
    ChildRun session(TARVELLE_RUN_PATH, {"--run-folder", runFolder, "--records", "5", "--fresh", "--interactive"},
                     ChildRun::Output::pipeWithInput);
    ASSERT_TRUE(session.waitForText("commands: ", deadline.left())) << session.text();
    session.send("quit\n");
    session.closeInput();
    ASSERT_EQ(session.wait(deadline.left()), 0) << session.text();
}

TEST(TarvelleRunWebTest, ARunWhoseKeptAppCannotStartEndsWhenTheErrorScreenIsUpAndSaysToRunFresh) {
    const testing::TestDeadline deadline;
    testing::RunFolder folder;
    const auto runFolder = (folder.path() / "run").string();
    ASSERT_NO_FATAL_FAILURE(keepADataRoot(runFolder, deadline));
    std::ofstream(folder.path() / "run" / "port") << freePort() << "\n";
    auto run = runWithErrors({"--run-folder", runFolder, "--records", "5"});
    const int status = run.wait(deadline.left());
    const auto& text = run.text();
    // Exit 1; until the host's container ends in order after a failed start, the process may still die by
    // SIGSEGV after the failure was printed.
    EXPECT_TRUE(status == 1 || status == -SIGSEGV) << status << "\n" << text;
    EXPECT_NE(text.find("run failed at step \"first tab screen (boot)\": the app shows its error screen: \"Error\", "
                        "\"The app could not start: "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("; the app this run folder keeps (in data/) cannot start: run again with --fresh"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\nscreen:\nWindow 390x844\n  HostingController > ErrorView"), std::string::npos) << text;
}

// A kept data root whose key store is gone: the app shows its keys screen, and the run says that --fresh
// starts over and what that loses.
TEST(TarvelleRunWebTest, ARunWhoseKeysAreGoneSaysThatFreshStartsOverAndLosesTheDraftsNotUploaded) {
    const testing::TestDeadline deadline;
    testing::RunFolder folder;
    const auto runFolder = (folder.path() / "run").string();
    ASSERT_NO_FATAL_FAILURE(keepADataRoot(runFolder, deadline));
    int removed = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(runFolder)) {
        if (entry.path().filename() == "KeyStore.json") removed += std::filesystem::remove(entry.path()) ? 1 : 0;
    }
    ASSERT_EQ(removed, 1);
    auto run = runWithErrors({"--run-folder", runFolder, "--records", "5"});
    const int status = run.wait(deadline.left());
    const auto& text = run.text();
    EXPECT_EQ(status, 1) << text;
    EXPECT_NE(text.find("the keys that protect this device's data are missing or damaged"), std::string::npos) << text;
    EXPECT_NE(text.find("; the data this run folder keeps (in data/) cannot be read without its keys: run again with "
                        "--fresh to start over, which loses the drafts not yet uploaded"),
              std::string::npos)
        << text;
}

// The paths of the entries under `folder`, sorted, but for temporary files (named ".*"), which a running
// program makes and renames.
std::vector<std::string> entriesOf(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with('.')) continue;
        names.push_back(entry.path().lexically_relative(folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// entriesOf(`folder`) but for the files in the app's caches (in a folder whose name has "Cache" in it), whose
// entries a running app replaces and drops as it goes on.
std::vector<std::string> entriesOutsideCachesOf(const std::filesystem::path& folder) {
    auto names = entriesOf(folder);
    std::erase_if(names, [&](const std::string& name) {
        const std::filesystem::path path(name);
        if (std::filesystem::is_directory(folder / path)) return false;
        for (const auto& part : path.parent_path()) {
            if (part.string().find("Cache") != std::string::npos) return true;
        }
        return false;
    });
    return names;
}

// Whether every entry in `before` is in `after` (both sorted).
bool keeps(const std::vector<std::string>& after, const std::vector<std::string>& before) {
    return std::includes(after.begin(), after.end(), before.begin(), before.end());
}

// One run at a time in a run folder: a second run, --fresh or not, exits 1 at once naming the run that holds
// the folder, and takes nothing of the first (its port, its data root, its session's pictures); the first
// goes on (its app too, at the prompt: it may add files meanwhile, and replace its caches' entries).
TEST(TarvelleRunWebTest, ASecondRunInTheFolderOfARunningOneStopsAtOnceAndTakesNothingOfTheFirst) {
    const testing::TestDeadline deadline;
    testing::RunFolder folder;
    const auto runFolder = folder.path() / "run";
    auto first = runWithErrors({"--run-folder", runFolder.string(), "--records", "5", "--fresh", "--interactive"},
                               ChildRun::Output::pipeWithInput);
    ASSERT_TRUE(first.waitForText("commands: ", deadline.left())) << first.text();
    const auto port = testing::readFile(runFolder / "port");
    const auto data = entriesOutsideCachesOf(runFolder / "data");
    const auto session = entriesOf(runFolder / "session");
    ASSERT_FALSE(data.empty());
    for (const auto& arguments : {std::vector<std::string>{"--run-folder", runFolder.string(), "--records", "5"},
                                  std::vector<std::string>{"--run-folder", runFolder.string(), "--fresh", "--interactive"}}) {
        SCOPED_TRACE(arguments.back());
        auto second = runWithErrors(arguments);
        EXPECT_EQ(second.wait(deadline.left()), 1);
        EXPECT_EQ(second.text(), "tarvelle-run: another run (pid " + std::to_string(first.pid()) +
                                     ") uses the run folder " + runFolder.string() +
                                     "; wait for it to end, or give this run a folder of its own (--run-folder)\n");
    }
    EXPECT_EQ(testing::readFile(runFolder / "port"), port);
    // (The first run may have written more meanwhile.)
    EXPECT_TRUE(keeps(entriesOutsideCachesOf(runFolder / "data"), data));
    EXPECT_TRUE(keeps(entriesOf(runFolder / "session"), session));
    first.send("tabs\nquit\n");
    EXPECT_EQ(first.wait(deadline.left()), 0) << first.text();
    EXPECT_NE(first.text().find("3 Tools"), std::string::npos) << first.text();
}

// Listens on 127.0.0.1:`port` for as long as it lives, as a program of another kind would.
class PortHolder {
public:
    explicit PortHolder(int port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        int yes = 1;
        ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        listening_ = ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(socket_, 1) == 0;
    }
    ~PortHolder() { ::close(socket_); }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    bool listening() const { return listening_; }

private:
    int socket_;
    bool listening_ = false;
};

// The run folder's port held by another program: a warm run, whose caches belong to that port's server,
// fails at once saying so (with no empty block for the window it never had) and leaves the port file as it is
// (a later run can use it again); a cold run says so, takes another port and keeps that one.
TEST(TarvelleRunWebTest, APortAnotherProgramHoldsFailsAWarmRunAndMovesAColdOneSayingSo) {
    const testing::TestDeadline deadline;
    testing::RunFolder folder;
    const auto runFolder = folder.path() / "run";
    const auto session = [&](bool fresh) {
        std::vector<std::string> arguments{"--run-folder", runFolder.string(), "--records", "5", "--interactive"};
        if (fresh) arguments.push_back("--fresh");
        auto child = runWithErrors(arguments, ChildRun::Output::pipeWithInput);
        child.send("quit\n");
        const int status = child.wait(deadline.left());
        return std::make_pair(status, child.text());
    };
    ASSERT_EQ(session(true).first, 0);
    const auto portText = testing::readFile(runFolder / "port");
    const int port = std::stoi(portText);
    {
        PortHolder holder(port);
        ASSERT_TRUE(holder.listening());
        const auto [status, text] = session(false);
        EXPECT_EQ(status, 1) << text;
        EXPECT_NE(text.find("run failed at step \"server\": the run folder's port " + std::to_string(port) + " (kept in " +
                            (runFolder / "port").string() +
                            ": the data root's caches belong to its server) is held by another program; stop that "
                            "program and run again, or start cold on another port with --fresh\n"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("data root:"), std::string::npos) << text;
        // Before the session started: its folder is not emptied, nor said.
        EXPECT_EQ(text.find("session: "), std::string::npos) << text;
        EXPECT_TRUE(std::filesystem::exists(runFolder / "session" / "first-tab.png"));
        // Before the launch: no window to show, and no block without lines.
        EXPECT_EQ(text.find("screen:"), std::string::npos) << text;
        EXPECT_EQ(text.find("no window"), std::string::npos) << text;
        EXPECT_FALSE(std::regex_search(text, std::regex("log tail:\n(?!  )"))) << text;
        EXPECT_EQ(testing::readFile(runFolder / "port"), portText);

        const auto [coldStatus, cold] = session(true);
        EXPECT_EQ(coldStatus, 0) << cold;
        const auto newPort = std::stoi(testing::readFile(runFolder / "port"));
        EXPECT_NE(newPort, port);
        EXPECT_NE(cold.find("server: the run folder's port " + std::to_string(port) +
                            " is held by another program; this cold run takes port " + std::to_string(newPort) +
                            " and keeps it\n"),
                  std::string::npos)
            << cold;
    }
}

// A failure goes to standard error, also when standard output is sent away or was closed, and nothing the
// run prints reaches a file it opens (a closed descriptor would be the next file's).
TEST(TarvelleRunWebTest, AFailureIsOnStandardErrorWithStandardOutputClosedOrSentAway) {
    const testing::TestDeadline deadline;
    testing::RunFolder folder;
    const auto runFolder = folder.path() / "run";
    {
        auto warm = runWithErrors({"--run-folder", runFolder.string(), "--records", "5", "--fresh", "--interactive"},
                                  ChildRun::Output::pipeWithInput);
        warm.send("quit\n");
        ASSERT_EQ(warm.wait(deadline.left()), 0) << warm.text();
    }
    // A warm run whose kept port another program holds fails before its launch.
    const int port = std::stoi(testing::readFile(runFolder / "port"));
    PortHolder holder(port);
    ASSERT_TRUE(holder.listening());
    for (const char* output : {">&-", ">/dev/null"}) {
        SCOPED_TRACE(output);
        // Standard error on the pipe this test reads, standard output elsewhere.
        ChildRun child("/bin/sh", {"-c", std::string("exec \"$0\" \"$@\" 2>&1 ") + output, TARVELLE_RUN_PATH,
                                   "--run-folder", runFolder.string(), "--records", "5"});
        EXPECT_EQ(child.wait(deadline.left()), 1) << child.text();
        EXPECT_TRUE(child.text().starts_with("run failed at step \"server\": the run folder's port " +
                                             std::to_string(port) + " (kept in "))
            << child.text();
        EXPECT_EQ(testing::readFile(runFolder / "lock"), std::to_string(child.pid()) + "\n");
    }
    // Failed before their tours started, the runs made no tour folders.
    for (const auto& entry : std::filesystem::directory_iterator(runFolder)) {
        const auto name = entry.path().filename().string();
        EXPECT_FALSE(name.starts_with("screens") || name.starts_with("dumps")) << name;
    }
}

// scripts/headless hands the caller's descriptors (a lock the command holds) to its command, never to the
// display server, which could outlive the command holding them.
TEST(TarvelleRunWebTest, HeadlessGivesTheCallersDescriptorsToItsCommandOnly) {
    const testing::TestDeadline deadline;
    testing::RunFolder folder;
    const auto lock = (folder.path() / "lock").string();
    ChildRun child("/usr/bin/env", {"TMPDIR=" + folder.path().string(), "/bin/sh", "-c",
                                    "exec 9>>'" + lock + "' && exec '" HEADLESS_PATH
                                    "' /bin/sh -c 'readlink /proc/$$/fd/9; echo ready; exec sleep 30'"});
    ASSERT_TRUE(child.waitForLine("ready", deadline.left())) << child.text();
    EXPECT_NE(child.text().find(lock + "\n"), std::string::npos) << child.text();
    auto servers = processesNaming(folder.path().string());
    std::erase_if(servers, [](const auto& process) { return !process.second.starts_with("Xvfb "); });
    ASSERT_EQ(servers.size(), 1u);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(servers.front().first) + "/fd")) {
        std::error_code error;
        EXPECT_NE(std::filesystem::read_symlink(entry.path(), error).string(), lock) << entry.path();
    }
}

// The display outlives what the command started in its session (as the web engine's processes may outlive the
// runner for a moment): it is stopped once they ended, not while they still use it.
TEST(TarvelleRunWebTest, HeadlessStopsTheDisplayOnceWhatItsCommandStartedHasEnded) {
    const testing::TestDeadline deadline;
    testing::RunFolder folder;
    ChildRun child("/usr/bin/env",
                   {"TMPDIR=" + folder.path().string(), HEADLESS_PATH, "/bin/sh", "-c",
                    "(sleep 1; if [ -S \"/tmp/.X11-unix/X${DISPLAY#:}\" ]; then echo display there; else echo display "
                    "gone; fi) & exit 3"});
    EXPECT_EQ(child.wait(deadline.left()), 3) << child.text();
    EXPECT_EQ(child.text(), "display there\n");
    EXPECT_EQ(processesNaming(folder.path().string()), (std::vector<std::pair<pid_t, std::string>>{}));
}

// A command killed while it had the terminal out of its line mode (an interactive session waiting at its
// prompt, say) leaves the terminal as scripts/headless found it.
TEST(TarvelleRunWebTest, HeadlessPutsBackTheTerminalSettingsItsKilledCommandChanged) {
    const testing::TestDeadline deadline;
    testing::RunFolder folder;
    ChildRun child("/usr/bin/env",
                   {"TMPDIR=" + folder.path().string(), "/bin/sh", "-c",
                    "'" HEADLESS_PATH "' /bin/sh -c 'stty -icanon -echo && kill -9 $$'; stty -a"},
                   ChildRun::Output::terminal);
    child.wait(deadline.left());
    const auto& text = child.text();
    EXPECT_TRUE(std::regex_search(text, std::regex("(^|\\s)icanon(\\s|$)"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("(^|\\s)echo(\\s|$)"))) << text;
}

}  // namespace
}  // namespace testsupport
