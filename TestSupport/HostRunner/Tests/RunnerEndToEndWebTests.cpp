// tarvelle-run end to end over the program's own entry, with the real components: a cold run in a child
// process, then a warm run in this one over the same data root (the first tab shown from the cache while
// the application's download is held, the sync a delta, the summary line's fields, secrets kept out of
// the output and logs); a run killed during its sync, then a warm start that completes it; SIGINT ending a
// run with one line and SIGTERM with its step, both with the server stopped; interactive commands read from
// a script.
#include "Platform/UI/ImageCodec.h"
#include "TestSupport/ContractDoubles/FileModes.h"
#include "TestSupport/HostRunner/ChildRun.h"
#include "TestSupport/HostRunner/EntryRunner.h"
#include "TestSupport/HostRunner/EntrySession.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/Tests/RunnerTestSupport.h"
#include "TestSupport/PlatformServer/WebRuntimeApp.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace testsupport {
namespace {

using testing::accepts;
using testing::RunFolder;
using namespace std::chrono_literals;

constexpr const char* kBatchPrefix = "/services/data/v58.0/ui-api/records/batch/";
constexpr const char* kRecordPrefix = "/services/data/v58.0/ui-api/records/";
// The first page of the server's priming list, which each sync reads first.
constexpr const char* kPrimingListPath = "/services/data/v56.0/connect/packlet/priming-records";
constexpr const char* kPNGSignature = "\x89PNG\r\n\x1a\n";
// Records a type of the run killed during its sync: enough for the sync to outlast the first tab screen.
constexpr long kKilledRecords = 600;

// The records fetched: the ids of batch requests and of single record GETs, each once.
std::set<std::string> fetchedIds(const std::vector<RecordedRequest>& requests) {
    std::set<std::string> ids;
    for (const auto& request : requests) {
        if (request.method != "GET") continue;
        if (request.path.starts_with(kBatchPrefix)) {
            std::stringstream list(request.path.substr(std::string(kBatchPrefix).size()));
            for (std::string id; std::getline(list, id, ',');) ids.insert(id);
        } else if (request.path.starts_with(kRecordPrefix)) {
            ids.insert(request.path.substr(std::string(kRecordPrefix).size()));
        }
    }
    return ids;
}

// The access token the runner's requests carried.
std::string tokenOf(const std::vector<RecordedRequest>& requests) {
    for (const auto& request : requests) {
        const auto authorization = request.header("Authorization");
        if (authorization && authorization->starts_with("Bearer ")) return authorization->substr(7);
    }
    return {};
}

void expectPNG(const std::filesystem::path& file) {
    const auto bytes = testing::readFile(file);
    EXPECT_GT(bytes.size(), 100u) << file;
    EXPECT_EQ(bytes.substr(0, 8), std::string(kPNGSignature, 8)) << file;
}

void expectSummaryLine(const std::string& output, const std::string& run, long records) {
    const std::regex line("summary: run=" + run +
                          " login=\\d+\\.\\d\\ds boot=\\d+\\.\\d\\ds tab=\\d+\\.\\d\\ds sync=\\d+\\.\\d\\ds "
                          "list=\\d+\\.\\d\\ds lists=\\d+\\.\\d\\ds offline=\\d+\\.\\d\\ds stall=\\d+\\.\\d\\ds "
                          "services=\\d+ plugins=\\d+ tabs=4 uploads=[1-9]\\d* "
                          "drafts=1 uploaded=1 screens=\\d+ missingKeys=\\d+ missingImages=\\d+ records=" +
                          std::to_string(records) + "/type stored=" + std::to_string(3 * records) + "/" +
                          std::to_string(3 * records) + " peakRSS=[1-9]\\d*MB\n");
    EXPECT_TRUE(std::regex_search(output, line)) << output;
}

std::string completedSync(long records) {
    const auto each = std::to_string(records) + "/" + std::to_string(records);
    return "2 sync: completed: Account " + each + ", Contact " + each + ", Opportunity " + each + " (" +
           std::to_string(3 * records) + " records)";
}

std::vector<std::string> runArguments(const RunFolder& folder, long records, bool fresh) {
    std::vector<std::string> arguments{"--run-folder", folder.path().string(), "--records", std::to_string(records)};
    if (fresh) arguments.push_back("--fresh");
    return arguments;
}

TEST(RunnerEndToEndWebTest, ColdInAChildThenWarmInOneDataRootWithTheSummary) {
    const testing::TestDeadline deadline;
    // A umask that lets others read what is made without an explicit mode; the child inherits it.
    const ScopedUmask umask(022);
    RunFolder folder;
    std::string cold;
    {
        ChildRun child(TARVELLE_RUN_PATH, runArguments(folder, 60, true));
        EXPECT_EQ(child.wait(deadline.left()), 0) << child.text();
        cold = child.text();
    }
    EXPECT_NE(cold.find("(cold)"), std::string::npos) << cold;
    EXPECT_NE(cold.find(completedSync(60)), std::string::npos) << cold;
    EXPECT_NE(cold.find("the document scanner plugin read \"The quick brown fox\""), std::string::npos)
        << "the page reaches the scanner";
    // The list holds more records than its window builds rows for; the page's fields go by their labels.
    EXPECT_NE(cold.find("3 record list: Accounts, 60 records listed; opened in "), std::string::npos) << cold;
    EXPECT_NE(cold.find(" fields (Account Name, Phone, "), std::string::npos) << cold;
    EXPECT_NE(cold.find("the app booted from the cache and lists Accounts: 60 records"), std::string::npos) << cold;
    expectSummaryLine(cold, "cold", 60);
    for (const std::string name : {"first-tab", "record-page", "records-quick-action", "offline-record-saved"}) {
        expectPNG(folder.path() / "screens" / (name + ".png"));
    }
    const auto consoleRoot = testing::readFile(folder.path() / "dumps" / "console-root.txt");
    EXPECT_NE(consoleRoot.find("List title \"Debug Console\""), std::string::npos) << consoleRoot;
    EXPECT_NE(testing::readFile(folder.path() / "dumps" / "console-logs.txt").find("BootstrapManager initialized: "),
              std::string::npos);
    const auto permissions = std::filesystem::status(folder.path() / "data").permissions();
    EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms::owner_all);

    // A picture no tour takes any more must not outlive the run that took it.
    std::ofstream(folder.path() / "screens" / "retired.png") << "old";

    // Ten more records per type: the warm run shows its first tab from the cache while the download is
    // held, and its sync primes only the new records.
    std::ostringstream output;
    PlatformServer* server = nullptr;
    // Where the tour is at each look for an interruption: what a Ctrl-C then would name.
    const EntryRunner* touring = nullptr;
    std::set<std::string> places;
    const auto lookedAt = [&] {
        if (touring) places.insert(touring->tourPlace());
        return false;
    };
    EntryRunner::Options options{folder.path(), 70, false, lookedAt, [&](PlatformServer& started) {
                                     server = &started;
                                     started.setRequestLogLimit(std::nullopt);  // every fetch counts
                                     started.holdRequests(WebRuntimeApp::kManifestPath);
                                 }, false, deadline.at()};
    std::vector<RecordedRequest> requests;
    {
        EntryRunner runner(options, output);
        touring = &runner;
        try {
            runner.startUp();
            EXPECT_TRUE(server->waitForHeldRequests(1, 0ms)) << "the first tab waited for the download";
            server->releaseHeldRequests();
            runner.tour();
            const auto summary = runner.finish();
            EXPECT_TRUE(summary.warm);
        } catch (const RunFailure& failure) {
            std::string tail;
            for (const auto& line : runner.logTail(60)) tail += line + "\n";
            ADD_FAILURE() << failure.step() << ": " << failure.what() << "\n" << output.str() << "log tail:\n" << tail;
        }
        requests = server->requests();
        touring = nullptr;
    }
    const auto warm = output.str();
    // A Ctrl-C in any of the tour's waits names the step whose line is on, by its number and its line's words,
    // or the one whose line came last.
    std::set<std::string> steps;
    const std::regex stepLine("\n(\\d+) ([a-z ]+): ");
    for (auto match = std::sregex_iterator(warm.begin(), warm.end(), stepLine); match != std::sregex_iterator();
         ++match) {
        steps.insert((*match)[1].str() + ", " + (*match)[2].str());
        EXPECT_TRUE(places.contains("at step " + (*match)[1].str() + ", " + (*match)[2].str())) << (*match)[0];
    }
    EXPECT_EQ(steps.size(), 14u) << warm;
    for (const auto& place : places) {
        const auto step = place.substr(place.find("step ") + 5);
        EXPECT_TRUE(steps.contains(step) && (place.starts_with("at step ") || place.starts_with("after step ")))
            << place;
    }
    EXPECT_NE(warm.find(completedSync(70)), std::string::npos) << warm;
    // The cold run's uploaded phone was primed again by the sync after its upload: the warm run's record
    // list shows it.
    std::smatch coldPhone;
    ASSERT_TRUE(std::regex_search(cold, coldPhone, std::regex(R"(changed to (\(\d{3}\) \d{3}-\d{4}))"))) << cold;
    const auto list = testing::readFile(folder.path() / "dumps" / "record-list.txt");
    EXPECT_NE(list.find(coldPhone[1].str()), std::string::npos) << coldPhone[1].str() << "\n" << list;
    // The sync primes only the new records; the record the run edited is primed again by the sync after
    // its upload (the edit moved its stamp), when that sync got to it before the run stopped the server.
    std::smatch edited;
    ASSERT_TRUE(std::regex_search(warm, edited, std::regex("the server's (\\S+) has phone"))) << warm;
    std::size_t added = 0;
    for (const auto& id : fetchedIds(requests)) {
        const bool isNew = std::stol(id.substr(id.rfind('-') + 1)) > 60;
        added += isNew ? 1 : 0;
        EXPECT_TRUE(isNew || id == edited[1].str()) << id;
    }
    EXPECT_EQ(added, 30u);
    expectSummaryLine(warm, "warm", 70);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "screens" / "retired.png"));
    expectPNG(folder.path() / "screens" / "first-tab.png");

    // Neither the access token nor the store key reaches the output or the log files.
    const auto token = tokenOf(requests);
    ASSERT_FALSE(token.empty());
    const auto logs = testing::allLogs(folder.path());
    EXPECT_NE(logs.find("VSDKBootstrapper"), std::string::npos);
    for (const auto& text : {warm, cold, logs}) EXPECT_EQ(text.find(token), std::string::npos);
    // The log files are private like the data root's files.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "logs")) {
        EXPECT_EQ(entry.status().permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << entry.path();
    }
    // Nothing the two runs left under the data root is open to others, so a copied root is private too.
    EXPECT_EQ(entriesOpenToOthers(folder.path() / "data"), std::vector<std::filesystem::path>{});
}

TEST(RunnerEndToEndWebTest, ARunKilledDuringItsSyncLeavesADataRootTheNextRunCompletesIn) {
    const testing::TestDeadline deadline;
    RunFolder folder;
    {
        ChildRun child(TARVELLE_RUN_PATH, runArguments(folder, kKilledRecords, true));
        ASSERT_TRUE(child.waitForLine("1 first tab: ", deadline.left())) << child.text();
        EXPECT_EQ(child.text().find("2 sync: "), std::string::npos) << "killed while the sync runs";
        child.signal(SIGKILL);
        EXPECT_EQ(child.wait(deadline.left()), -SIGKILL);
    }
    std::ostringstream output;
    PlatformServer* server = nullptr;
    EntryRunner runner(EntryRunner::Options{folder.path(), kKilledRecords, false, {}, [&](PlatformServer& started) {
                                                server = &started;
                                                started.setRequestLogLimit(std::nullopt);  // every fetch counts
                                            }, false, deadline.at()},
                       output);
    try {
        runner.startUp();
        runner.tourSync();
    } catch (const RunFailure& failure) {
        FAIL() << failure.step() << ": " << failure.what() << "\n" << output.str();
    }
    EXPECT_NE(output.str().find("(warm)"), std::string::npos) << output.str();
    EXPECT_NE(output.str().find(completedSync(kKilledRecords)), std::string::npos) << output.str();
    EXPECT_LE(fetchedIds(server->requests()).size(), 3u * kKilledRecords);
}

// A first sync that ends with a type short of its records (the server answers its last record "not found",
// which fails that record's chunk): the sync step names the type, its count and the reason the primer gives,
// the tour goes on to its end and the summary says what was stored and what was not (tarvelle-run then
// fails).
TEST(RunnerEndToEndWebTest, ASyncThatDidNotStoreEveryRecordSaysWhichTypesAreShort) {
    const testing::TestDeadline deadline;
    RunFolder folder;
    std::ostringstream output;
    const auto withoutOne = [](PlatformServer& server) {
        server.on("GET", std::regex(R"(/services/data/v58\.0/ui-api/records/batch/(.*Opportunity-60\b.*))"),
                  [&server](const RecordedRequest& request) {
                      // The set's own answer, with Opportunity-60's result "not found".
                      RecordedRequest asked = request;
                      asked.path = std::regex_replace(request.path, std::regex("Opportunity-60\\b"), "Opportunity-x");
                      auto answer = server.answerDirectly(asked);
                      answer.body = std::regex_replace(answer.body, std::regex("Opportunity-x"), "Opportunity-60");
                      return answer;
                  });
    };
    EntryRunner runner(EntryRunner::Options{folder.path(), 60, true, {}, withoutOne, false, deadline.at()}, output);
    EntrySummary summary;
    try {
        runner.startUp();
        runner.tour();
        summary = runner.finish();
    } catch (const RunFailure& failure) {
        FAIL() << failure.step() << ": " << failure.what() << "\n" << output.str();
    }
    const auto text = output.str();
    std::smatch stored;
    ASSERT_TRUE(
        std::regex_search(text, stored,
                          std::regex("\n2 sync: completed: Account 60/60, Contact 60/60, Opportunity ([1-5]\\d)/60 "
                                     "\\(1\\d\\d records\\); Opportunity \\1/60 not stored: [^;]+; ")))
        << text;
    EXPECT_TRUE(summary.notStored.starts_with("Opportunity " + stored[1].str() + "/60 not stored: "))
        << summary.notStored;
    EXPECT_NE(text.find(" stored=" + std::to_string(120 + std::stoi(stored[1].str())) + "/180 "), std::string::npos)
        << text;
}

TEST(RunnerEndToEndWebTest, ASignalEndsTheRunWithItsStepAndTheServerStopped) {
    const testing::TestDeadline deadline;
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        RunFolder folder;
        // Its standard error, where the stop line and a failure go, on its output.
        auto arguments = runArguments(folder, 600, true);
        arguments.insert(arguments.begin(), {"-c", "exec \"$0\" \"$@\" 2>&1", TARVELLE_RUN_PATH});
        ChildRun child("/bin/sh", arguments);
        ASSERT_TRUE(child.waitForLine("1 first tab: ", deadline.left())) << child.text();
        const int port = std::stoi(testing::readFile(folder.path() / "port"));
        EXPECT_TRUE(accepts(port));
        child.signal(signal);
        if (signal == SIGINT) {
            EXPECT_EQ(child.wait(deadline.left()), 130);
            EXPECT_TRUE(std::regex_search(child.text(),
                                          std::regex("\nstopped (at|after) step \\d+, [a-z ]+ \\(Ctrl-C\\); no draft "
                                                     "waits on this device\n$")))
                << child.text();
            EXPECT_EQ(child.text().find("\nscreen:\n"), std::string::npos) << child.text();
        } else {
            EXPECT_EQ(child.wait(deadline.left()), 1);
            EXPECT_TRUE(std::regex_search(
                child.text(), std::regex("run failed at step \"[a-z ()]+\": interrupted by a signal\nscreen:\n")))
                << child.text();
            EXPECT_NE(child.text().find("\nlog tail:\n"), std::string::npos) << child.text();
        }
        EXPECT_EQ(child.text().find("summary: "), std::string::npos);
        EXPECT_FALSE(accepts(port));
    }
}

// An interactive session's options over a fresh data root, 5 records a type; `server` is set to the server
// once it runs.
EntryRunner::Options freshSession(const RunFolder& folder, PlatformServer*& server,
                                  const testing::TestDeadline& deadline) {
    EntryRunner::Options options{
        folder.path(), 5, true, {}, [&server](PlatformServer& started) { server = &started; }, false, deadline.at()};
    options.session = true;
    return options;
}

// A rebuilt application has a primer of its own: after Clear caches and `reload`, the short line follows
// the new primer's sync (held here at the server's priming list), not the sync of the one the reset dropped,
// and `sync` waits for the new one to its end.
TEST(RunnerEndToEndWebTest, AfterReloadTheShortLineFollowsTheRebuiltApplicationsSync) {
    const testing::TestDeadline deadline;
    RunFolder folder;
    std::ostringstream output;
    PlatformServer* server = nullptr;
    EntryRunner runner(freshSession(folder, server, deadline), output);
    try {
        runner.startUp();
        runner.sync();
        runner.selectTab(3);
        runner.tap("\"Clear caches\"");
        runner.wait(1);
        server->holdRequests(kPrimingListPath);
        runner.reload();
        while (!server->waitForHeldRequests(1, 0ms)) runner.wait(0.1);
        EXPECT_NE(runner.shortDump().find("; syncing: reading the server's priming list"), std::string::npos)
            << runner.shortDump();
        server->releaseHeldRequests();
        output.str("");
        runner.sync();
        EXPECT_NE(output.str().find("sync: completed: Account 5/5, Contact 5/5, Opportunity 5/5 (15 records); the "
                                    "home says Online\n"),
                  std::string::npos)
            << output.str();
        EXPECT_NE(runner.shortDump().find("; the home says Online"), std::string::npos) << runner.shortDump();
    } catch (const RunFailure& failure) {
        FAIL() << failure.step() << ": " << failure.what() << "\n" << output.str();
    }
}

// The pictures and dumps of a folder, each with its bytes.
std::map<std::string, std::string> filesOf(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files[entry.path().filename().string()] = testing::readFile(entry.path());
    }
    return files;
}

// A tour stopped by Ctrl-C takes nothing of the last whole tour's pictures and dumps: screens/ and dumps/
// still hold them, and the stopped tour's are in folders of their own, where its lines say.
TEST(RunnerEndToEndWebTest, AStoppedTourKeepsTheLastWholeToursPictures) {
    const testing::TestDeadline deadline;
    RunFolder folder;
    {
        ChildRun whole(TARVELLE_RUN_PATH, runArguments(folder, 5, true));
        ASSERT_EQ(whole.wait(deadline.left()), 0) << whole.text();
    }
    const auto pictures = filesOf(folder.path() / "screens");
    const auto dumps = filesOf(folder.path() / "dumps");
    EXPECT_EQ(pictures.size(), 19u);
    ChildRun stopped(TARVELLE_RUN_PATH, runArguments(folder, 600, false));
    ASSERT_TRUE(stopped.waitForLine("1 first tab: ", deadline.left())) << stopped.text();
    stopped.signal(SIGINT);
    EXPECT_EQ(stopped.wait(deadline.left()), 130) << stopped.text();
    EXPECT_NE(stopped.text().find("; screen: screens-2/first-tab.png ("), std::string::npos) << stopped.text();
    expectPNG(folder.path() / "screens-2" / "first-tab.png");
    EXPECT_EQ(filesOf(folder.path() / "screens"), pictures);
    EXPECT_EQ(filesOf(folder.path() / "dumps"), dumps);
}

// The share of pixels two PNG pictures of one size have alike; 0 when either is no picture or their sizes
// differ.
double alikePixels(const std::filesystem::path& first, const std::filesystem::path& second) {
    const auto decode = [](const std::filesystem::path& file) {
        return platform::ui::ImageCodec::decode(testing::readFile(file));
    };
    const auto a = decode(first), b = decode(second);
    if (!a || !b || !a->pixels() || !b->pixels()) return 0;
    const auto& x = a->pixels()->premultipliedARGB;
    const auto& y = b->pixels()->premultipliedARGB;
    if (x.empty() || x.size() != y.size()) return 0;
    std::size_t alike = 0;
    for (std::size_t index = 0; index < x.size(); ++index) alike += x[index] == y[index];
    return double(alike) / double(x.size());
}

// A session driven by a script after a tour in the same run folder: a command without what it takes, or off
// a record page, says so; the record page opened and pictured as the tour pictures it; an offline edit
// saved as a draft and uploaded once back online, which the session tells of; a failing command prints its
// error and the session goes on; nothing runs after "quit". The session's pictures go beside the tour's,
// which stay.
TEST(RunnerEndToEndWebTest, InteractiveCommandsFromAScriptEditARecordOfflineAndUploadIt) {
    const testing::TestDeadline deadline;
    RunFolder folder;
    {
        ChildRun tour(TARVELLE_RUN_PATH, runArguments(folder, 5, true));
        ASSERT_EQ(tour.wait(deadline.left()), 0) << tour.text();
    }
    const auto tourPictures = std::distance(std::filesystem::directory_iterator(folder.path() / "screens"),
                                            std::filesystem::directory_iterator());
    std::ostringstream output;
    PlatformServer* server = nullptr;
    EntryRunner::Options options{folder.path(), 5, false, {}, [&](PlatformServer& started) { server = &started; },
                                 false, deadline.at()};
    options.session = true;
    EntryRunner runner(std::move(options), output);
    runner.startUp();
    std::istringstream script(
        "tabs\ntap\ntype\nedit Phone 1\nsave\ntap packlet_object_row\nwait 1\ntap packlet_record_row\nwait 2\nshot\n"
        "offline\nedit Phone (628) 555-0199\nsave\nonline\nwait 3\nedit Nothing x\nbogus\nhelp\nlog\nquit\ntabs\n");
    output.str("");
    runEntryInteractive(runner, script, output);
    const auto text = output.str();

    const std::vector<std::string> inOrder{
        "0 Offline\n1 Drafts\n2 Records\n3 Tools\nshown: tab Offline, screen \"My Offline Records\"; server running, "
        "online; drafts 0; the home says Online\n",
        "failed: tap: tap takes what to tap: an identifier, a label or a \"text\" shown (dump lists them)\n",
        "failed: type: type takes a field (an identifier, a label or a \"text\" shown) and the text to put in it\n",
        "failed: edit: no record page is shown: open a record first (tap a row of a record list)\n",
        "> failed: save: no record page is shown: open a record first (tap a row of a record list)\n",
        "screen: session/shot-1.png\n",
        "offline: the server stopped and the connectivity monitor sees it\nshown: tab Offline, ",
        // (A sync that the loss of the connection started may be told after the drafts.)
        "; server stopped, offline; drafts 0",
        "edit: Phone is \"(628) 555-0199\" (not saved yet)\n",
        "save: Saved on this device as a draft; it uploads when you are online.\n",
        "; server stopped, offline; drafts 1",
        "online: the server runs and the connectivity monitor sees it\n",
        "uploaded: the draft of Account-", " (Phone) reached the server\n",
        "; server running, online; drafts 0",  // a sync the upload started may follow
        "failed: edit: the page shown has no field Nothing to edit; its fields: Name, Phone, Rating\n",
        "unknown command \"bogus\"; commands: dump, tabs, tab N, tap ID|\"text\", type ID|\"text\" TEXT, back, refresh, "
        "wait S, shot, sync, server stop|start, offline, online, edit FIELD VALUE, save, reload, log, help, quit (help "
        "says what each does)\n",
        // The list's own lines, as tarvelle-run --help prints them too.
        sessionCommandsHelp(),
        "session ended; no draft waits on this device\n",
    };
    ASSERT_TRUE(testing::holdsInOrder(text, inOrder));
    EXPECT_EQ(text.find("0 Offline", text.rfind("session ended")), std::string::npos) << "nothing runs after quit";
    // The tour's page from its snapshot; the session's shot the same (but for the phone the tour changed).
    EXPECT_GT(alikePixels(folder.path() / "session" / "shot-1.png", folder.path() / "screens" / "record-page.png"),
              0.98);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "screens"),
                            std::filesystem::directory_iterator()),
              tourPictures);
    const auto edits = server->recordEdits();
    ASSERT_FALSE(edits.empty());
    EXPECT_EQ(edits.back().fieldsJSON, R"({"Phone":"(628) 555-0199"})");
    EXPECT_NE(server->storedRecord(edits.back().id)->find("(628) 555-0199"), std::string::npos);
}

// `edit` takes only what the field can hold and says what it holds then: a picklist takes one of its options
// (by value or label, whatever the case) and refuses any other, naming its options, with the field left as it
// was; a phone without a value is emptied. The draft saved offline uploads exactly what was shown.
TEST(RunnerEndToEndWebTest, EditTakesOnlyAPicklistsOptionsAndAnswersWhatTheFieldHolds) {
    const testing::TestDeadline deadline;
    RunFolder folder;
    std::ostringstream output;
    PlatformServer* server = nullptr;
    EntryRunner runner(freshSession(folder, server, deadline), output);
    runner.startUp();
    // Account 1's Rating is "Warm".
    std::istringstream script(
        "tap packlet_object_row\nwait 1\ntap packlet_record_row\nwait 2\nedit Rating Lukewarm\nedit Rating\nsave\n"
        "offline\nedit Rating cOLD\nedit Phone\nsave\nonline\nquit\n");
    output.str("");
    runEntryInteractive(runner, script, output);
    const auto text = output.str();
    const std::vector<std::string> inOrder{
        "failed: edit: Rating has no option \"Lukewarm\"; it takes one of: Hot, Warm, Cold\n",
        "failed: edit: Rating cannot be emptied; it takes one of: Hot, Warm, Cold\n",
        "save: Nothing to save.\n",
        "edit: Rating is \"Cold\" (not saved yet)\n",
        "edit: Phone emptied (not saved yet)\n",
        "save: Saved on this device as a draft",
        "uploaded: the draft of Account-1 (Phone, Rating) reached the server\n",
    };
    ASSERT_TRUE(testing::holdsInOrder(text, inOrder));
    ASSERT_NE(server, nullptr);
    const auto edits = server->recordEdits();
    ASSERT_EQ(edits.size(), 1u) << text;
    EXPECT_EQ(edits.front().id, "Account-1");
    EXPECT_EQ(edits.front().fieldsJSON, R"({"Phone":"","Rating":"Cold"})");
}

}  // namespace
}  // namespace testsupport
