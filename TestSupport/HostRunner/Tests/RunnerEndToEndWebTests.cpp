// The host runner end to end on a temporary run folder, with the real components: a cold run (the
// application downloaded, every type primed, the pages as PNG, the offline boot answering from the
// store), then a warm run in the same data root (the page ready from the cache while the download is
// held, the sync a delta), the summary line's fields, secrets kept out of the output and logs; a
// runner killed during its sync, then a warm run that completes; SIGINT and SIGTERM ending a run with
// its step and the server stopped; interactive commands read from a script.
#include "TestSupport/HostRunner/ChildRun.h"
#include "TestSupport/HostRunner/HostRunner.h"
#include "TestSupport/HostRunner/InteractiveSession.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/Tests/RunnerTestSupport.h"
#include "TestSupport/PlatformServer/WebRuntimeApp.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <regex>
#include <sstream>
#include <set>

namespace testsupport {
namespace {

using testing::RunFolder;
using namespace std::chrono_literals;

constexpr const char* kBatchPrefix = "/services/data/v58.0/ui-api/records/batch/";
constexpr const char* kPNGSignature = "\x89PNG\r\n\x1a\n";

struct RunResult {
    RunSummary summary;
    std::string output;
    std::vector<RecordedRequest> requests;
    // Whether the manifest request was held (not answered) when the first page was ready.
    bool manifestHeldAtReady = false;
};

// One whole run in this process; `holdManifest` keeps the application download from ending until the
// start-up steps are done.
RunResult runOnce(const RunFolder& folder, long records, bool holdManifest = false) {
    RunResult result;
    std::ostringstream output;
    PlatformServer* server = nullptr;
    HostRunner::Options options{folder.path(), records, false, {}, [&](PlatformServer& started) {
                                    server = &started;
                                    if (holdManifest) started.holdRequests(WebRuntimeApp::kManifestPath);
                                }};
    HostRunner runner(options, output);
    try {
        runner.startUp();
        if (holdManifest) {
            result.manifestHeldAtReady = server->waitForHeldRequests(1, 0ms);
            server->releaseHeldRequests();
        }
        result.summary = runner.finish();
    } catch (const RunFailure& failure) {
        std::string tail;
        for (const auto& line : runner.logTail(40)) tail += line + "\n";
        ADD_FAILURE() << failure.step() << ": " << failure.what() << "\n" << output.str() << "log tail:\n" << tail;
    }
    result.output = output.str();
    if (server) result.requests = server->requests();
    return result;
}

std::size_t count(const std::vector<RecordedRequest>& requests, const std::string& path) {
    return std::count_if(requests.begin(), requests.end(), [&](const auto& request) { return request.path == path; });
}

// The record ids of the batch requests, in order.
std::vector<std::string> batchedIds(const std::vector<RecordedRequest>& requests) {
    std::vector<std::string> ids;
    for (const auto& request : requests) {
        if (!request.path.starts_with(kBatchPrefix)) continue;
        std::stringstream list(request.path.substr(std::string(kBatchPrefix).size()));
        for (std::string id; std::getline(list, id, ',');) ids.push_back(id);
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
                          " server=\\d+\\.\\d{3}s boot=\\d+\\.\\d{3}s page=\\d+\\.\\d{3}s sync=\\d+\\.\\d{3}s"
                          " offline=\\d+\\.\\d{3}s records=" +
                          std::to_string(records) + "/type peakRSS=[1-9]\\d*MB\n");
    EXPECT_TRUE(std::regex_search(output, line)) << output;
}

std::string completedSync(long records) {
    const auto each = std::to_string(records) + "/" + std::to_string(records);
    return "sync: completed: Account " + each + ", Contact " + each + ", Opportunity " + each + "\n";
}

TEST(RunnerEndToEndWebTest, ColdThenWarmInOneDataRootThenOfflineWithTheSummary) {
    RunFolder folder;

    const auto cold = runOnce(folder, 60);
    EXPECT_FALSE(cold.summary.warm);
    EXPECT_GE(count(cold.requests, WebRuntimeApp::kManifestPath), 1u);
    EXPECT_NE(cold.output.find(completedSync(60)), std::string::npos) << cold.output;
    EXPECT_EQ(batchedIds(cold.requests).size(), 180u);
    expectPNG(folder.path() / "screens" / "first-page.png");
    expectPNG(folder.path() / "screens" / "quick-action.png");
    expectPNG(folder.path() / "screens" / "first-page.native.png");
    EXPECT_NE(cold.output.find("first-page.native.png"), std::string::npos) << "the native screen's path is printed";
    EXPECT_NE(cold.output.find("WebView \""), std::string::npos) << "the screen dump shows the page";
    const auto consoleRoot = testing::readFile(folder.path() / "screens" / "console-root.txt");
    EXPECT_NE(consoleRoot.find("List title \"Debug Console\""), std::string::npos) << consoleRoot;
    EXPECT_NE(testing::readFile(folder.path() / "screens" / "console-logs.txt").find("BootstrapManager initialized: "),
              std::string::npos);
    EXPECT_NE(cold.output.find("offline: Account-1 answered from the store: Account 1\n"), std::string::npos);
    EXPECT_NE(cold.output.find("scan: \"The quick brown fox\""), std::string::npos) << "the page scans a picture";
    expectSummaryLine(cold.output, "cold", 60);
    const auto permissions = std::filesystem::status(folder.path() / "data").permissions();
    EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms::owner_all);

    // Ten more records per type: the warm run shows its page from the cache while the download is held,
    // and its sync primes only the new records.
    const auto warm = runOnce(folder, 70, true);
    EXPECT_TRUE(warm.summary.warm);
    EXPECT_TRUE(warm.manifestHeldAtReady);
    EXPECT_NE(warm.output.find(completedSync(70)), std::string::npos) << warm.output;
    const auto delta = batchedIds(warm.requests);
    EXPECT_EQ(delta.size(), 30u);
    for (const auto& id : delta) EXPECT_GT(std::stol(id.substr(id.rfind('-') + 1)), 60) << id;
    EXPECT_NE(warm.output.find("offline: Account-1 answered from the store: Account 1\n"), std::string::npos);
    expectSummaryLine(warm.output, "warm", 70);

    // Neither the access token nor the store key reaches the output or the log files.
    const auto token = tokenOf(warm.requests);
    ASSERT_FALSE(token.empty());
    const auto logs = testing::allLogs(folder.path());
    EXPECT_NE(logs.find("VSDKBootstrapper"), std::string::npos);
    for (const auto& text : {warm.output, cold.output, logs}) EXPECT_EQ(text.find(token), std::string::npos);
}

TEST(RunnerEndToEndWebTest, ARunKilledDuringItsSyncLeavesADataRootTheNextRunCompletesIn) {
    RunFolder folder;
    {
        ChildRun child(TARVELLE_RUN_PATH, {"--hand-wired", "--run-folder", folder.path().string(), "--records", "1000"});
        ASSERT_TRUE(child.waitForLine("screen: ", 120s)) << child.text();
        EXPECT_EQ(child.text().find("sync: "), std::string::npos) << "killed while the sync runs";
        child.signal(SIGKILL);
        EXPECT_EQ(child.wait(), -SIGKILL);
    }
    const auto next = runOnce(folder, 1000);
    EXPECT_TRUE(next.summary.warm);
    EXPECT_NE(next.output.find(completedSync(1000)), std::string::npos) << next.output;
    EXPECT_LE(batchedIds(next.requests).size(), 3000u);
}

// Whether a TCP connection to 127.0.0.1:`port` is accepted.
bool accepts(int port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return connected;
}

TEST(RunnerEndToEndWebTest, ASignalEndsTheRunWithItsStepAndTheServerStopped) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        RunFolder folder;
        ChildRun child(TARVELLE_RUN_PATH, {"--hand-wired", "--run-folder", folder.path().string(), "--records", "600"});
        ASSERT_TRUE(child.waitForLine("screen: ", 120s)) << child.text();
        const int port = std::stoi(testing::readFile(folder.path() / "port"));
        EXPECT_TRUE(accepts(port));
        child.signal(signal);
        EXPECT_EQ(child.wait(), 1);
        EXPECT_TRUE(std::regex_search(child.text(),
                                      std::regex("run failed at step \"[a-z ]+\": interrupted by a signal\nlog tail:\n")))
            << child.text();
        EXPECT_EQ(child.text().find("summary: "), std::string::npos);
        EXPECT_FALSE(accepts(port));
    }
}

TEST(RunnerEndToEndWebTest, InteractiveCommandsFromAScriptIncludingServerStopThenRoute) {
    RunFolder folder;
    std::ostringstream output;
    HostRunner runner(HostRunner::Options{folder.path(), 20, false, {}, {}}, output);
    runner.startUp();
    std::istringstream script(
        "dump\nshot\nserver stop\nroute Contact Contact-2\nsync\nserver start\nsync\nreload\nlog\nbogus\nquit\n"
        "route Account Account-3\n");
    output.str("");
    runInteractive(runner, script, output);
    const auto text = output.str();

    const std::vector<std::string> inOrder{
        "NavigationController > top: HybridViewController",
        "screen: " + (folder.path() / "screens" / "shot-1.png").string() + "\n",
        "server: stopped\nshown: HybridViewController (2 deep)",
        "record: Contact 2\nshown: HybridViewController (3 deep) page \"CContactContact 2EditLeadSourceNamePhoneSubtitleSave\" "
        "runtime ready, server stopped\n",
        "failed: sync: ",
        "server: running\n",
        completedSync(20),
        "shown: HybridViewController (3 deep) page \"CContactContact 2EditLeadSourceNamePhoneSubtitleSave\" runtime ready, server "
        "running\n",
        "commands: dump, shot, route TYPE ID, sync, server stop|start, reload, log, quit\n",
    };
    std::size_t at = 0;
    for (const auto& expected : inOrder) {
        const auto found = text.find(expected, at);
        ASSERT_NE(found, std::string::npos) << expected << "\n---\n" << text;
        at = found + expected.size();
    }
    EXPECT_EQ(text.find("record: Account 3"), std::string::npos) << "nothing runs after quit";
    expectPNG(folder.path() / "screens" / "shot-1.png");
}

}  // namespace
}  // namespace testsupport
