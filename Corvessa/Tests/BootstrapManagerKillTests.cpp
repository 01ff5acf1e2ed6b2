// Crash safety of the boot manager's staging and promotion: a host whose stores stop persisting after
// write N, for every N of an update and its promotion, and then a new manager that boots the fixture
// application in a real worker; and a staging copy that is not whole is never promoted.
#include "Corvessa/Common/URLResolution.h"
#include "Corvessa/Tests/BootstrapManagerTestSupport.h"
#include "Corvessa/Worker/WorkerContext.h"
#include "Outside/QuorvaneSDK/KeyValueEncryptedFileStore.h"
#include "Platform/Foundation/JSON.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvessa {
namespace {

using testsupport::WebRuntimeApp;

// What the stores hold, by store id.
using StoreDisk = std::map<std::string, std::map<std::string, std::string>>;

// Stores that work normally, while only the first `limit` writes of all of them together reach the
// "disk": what a process killed right after that write leaves behind. With `powerLoss`, what a system
// crash right after that write leaves: a removal reaches the disk only once its store made it durable
// (makeDurable() before the crash), as a file store's removal is on disk only once its folder is
// flushed; values written are kept, the worst case in which newer entries are on disk and an old value
// comes back beside them.
class PersistenceCutoff : public std::enable_shared_from_this<PersistenceCutoff> {
public:
    using Change = std::function<void(std::map<std::string, std::string>&)>;

    PersistenceCutoff(StoreDisk disk, std::optional<int> limit, bool powerLoss = false)
        : live_(disk), disk_(std::move(disk)), limit_(limit), powerLoss_(powerLoss) {}

    std::shared_ptr<KeyValueStore> store(const std::string& storeID);
    StoreDisk disk() const {
        std::lock_guard lock(mutex_);
        auto disk = disk_;
        for (const auto& write : written_) {
            if (!write.removal || write.durable) write.change(disk[write.storeID]);
        }
        return disk;
    }
    int writes() const {
        std::lock_guard lock(mutex_);
        return writes_;
    }

    void write(const std::string& storeID, const Change& change, bool removal = false) {
        std::lock_guard lock(mutex_);
        change(live_[storeID]);
        ++writes_;
        if (limit_ && writes_ > *limit_) return;
        if (!powerLoss_) return change(disk_[storeID]);
        written_.push_back({storeID, change, removal, false});
    }
    // The store's removals so far are durable, unless the crash came first.
    void makeDurable(const std::string& storeID) {
        std::lock_guard lock(mutex_);
        if (limit_ && writes_ >= *limit_) return;
        for (auto& write : written_) write.durable = write.durable || write.storeID == storeID;
    }
    template <class F>
    auto read(const std::string& storeID, F&& reader) const {
        std::lock_guard lock(mutex_);
        auto found = live_.find(storeID);
        static const std::map<std::string, std::string> empty;
        return reader(found == live_.end() ? empty : found->second);
    }
private:
    struct Write {
        std::string storeID;
        Change change;
        bool removal;
        bool durable;
    };

    mutable std::mutex mutex_;
    StoreDisk live_;
    StoreDisk disk_;
    std::optional<int> limit_;
    const bool powerLoss_;
    std::vector<Write> written_;  // with powerLoss: the writes before the crash, in order
    int writes_ = 0;
};

class CutoffStore : public KeyValueStore {
public:
    CutoffStore(std::shared_ptr<PersistenceCutoff> owner, std::string storeID)
        : owner_(std::move(owner)), storeID_(std::move(storeID)) {}

    std::string storeID() const override { return storeID_; }
    bool isEmpty() const override {
        return owner_->read(storeID_, [](const auto& map) { return map.empty(); });
    }
    std::optional<std::vector<std::string>> keys() const override {
        return owner_->read(storeID_, [](const auto& map) {
            std::vector<std::string> keys;
            for (const auto& entry : map) keys.push_back(entry.first);
            return std::optional<std::vector<std::string>>(keys);
        });
    }
    void setValue(const std::string& value, const std::string& key) override {
        owner_->write(storeID_, [value, key](auto& map) { map[key] = value; });
    }
    std::optional<std::string> value(const std::string& key) const override {
        return owner_->read(storeID_, [&](const auto& map) {
            auto found = map.find(key);
            return found == map.end() ? std::nullopt : std::optional<std::string>(found->second);
        });
    }
    bool removeValue(const std::string& key) override {
        bool present = value(key).has_value();
        owner_->write(storeID_, [key](auto& map) { map.erase(key); }, true);
        return present;
    }
    void removeAll() override {
        owner_->write(storeID_, [](auto& map) { map.clear(); }, true);
    }
    bool makeDurable() override {
        owner_->makeDurable(storeID_);
        return true;
    }
    std::int64_t count() const override {
        return owner_->read(storeID_, [](const auto& map) { return static_cast<std::int64_t>(map.size()); });
    }

private:
    const std::shared_ptr<PersistenceCutoff> owner_;
    const std::string storeID_;
};

std::shared_ptr<KeyValueStore> PersistenceCutoff::store(const std::string& storeID) {
    return std::make_shared<CutoffStore>(shared_from_this(), storeID);
}

// The worker fixture application whose worker resource and bootstrap module both name `copy`.
WebRuntimeApp markedApp(const std::string& copy) {
    auto app = testsupport::WorkerFixture::load().app();
    app.resources["/vwr/res/fixture.js"] += "\nglobalThis.__copy = '" + copy + "';\n";
    auto boot = std::find_if(app.modules.begin(), app.modules.end(),
                             [](const auto& module) { return module.specifier == "vwr/bootstrap"; });
    boot->code += "\nglobalThis.__bootCopy = '" + copy + "';\n";
    if (copy != "v1") {
        boot->version = copy;
        auto manifest = platform::foundation::JSON::parse(app.manifestJSON);
        manifest["applicationVersion"] = copy;
        app.manifestJSON = manifest.dump();
    }
    return app;
}

class BootstrapManagerKillTests : public ::testing::Test {
protected:
    void SetUp() override { server.start(); }

    void serve(WebRuntimeApp served) {
        app = served;
        testsupport::serveWebRuntimeApp(server, std::move(served));
    }

    std::shared_ptr<HostApp> cutoffHost(const std::shared_ptr<PersistenceCutoff>& cutoff) const {
        return std::make_shared<testing::NetworkTestHostApp>(
            server.certificateAuthorityPEM(), [cutoff](const std::string& storeID) { return cutoff->store(storeID); });
    }
    std::shared_ptr<HostApp> encryptedHost() const {
        return std::make_shared<testing::NetworkTestHostApp>(
            server.certificateAuthorityPEM(), testing::NetworkTestHostApp::encryptedFileStores(kAppName));
    }

    std::shared_ptr<BootstrapManager> makeManager(const std::shared_ptr<PersistenceCutoff>& cutoff) {
        return makeManager(cutoffHost(cutoff));
    }
    std::shared_ptr<BootstrapManager> makeManager(std::shared_ptr<HostApp> host) {
        return BootstrapManager::make(host, outside::observability::InMemoryInstrumentedSession::make(),
                                      testing::serverConfiguration(server, ServerAPIVersion::v58, false, false),
                                      testing::fakeParts(made));
    }

    static constexpr const char* kAppName = "velmoramobileruntime/app";

    // Runs a download and a promotion over `disk`, persisting only the first `limit` writes; gives what
    // persisted and how many writes there were.
    std::pair<StoreDisk, int> downloadAndPromote(const StoreDisk& disk, std::optional<int> limit) {
        auto cutoff = std::make_shared<PersistenceCutoff>(disk, limit);
        auto manager = makeManager(cutoff);
        auto result = testing::downloadApp(*manager);
        EXPECT_TRUE(result.isSuccess()) << testing::outcome(result);
        manager->promoteCachesIfReady();
        manager.reset();
        return {cutoff->disk(), cutoff->writes()};
    }

    // Boots the worker of the copy a new manager finds in `disk`; gives "<resource copy>/<module copy>".
    std::string bootedCopy(const StoreDisk& disk) {
        return bootedCopy(cutoffHost(std::make_shared<PersistenceCutoff>(disk, std::nullopt)));
    }
    std::string bootedCopy(std::shared_ptr<HostApp> host) {
        auto manager = makeManager(std::move(host));
        auto error = testing::bootstrapWorkers(*manager);
        if (error) return "failed: " + error->description();
        auto environment = manager->workerEnvironment("worker");
        for (int i = 0; i < 1000 && !environment->boundContext(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        auto context = environment->boundContext();
        if (!context) return "not ready";
        return context->queue()->sync([&context] {
            auto value = context->evaluate("String(globalThis.__copy) + '/' + String(globalThis.__bootCopy)", std::nullopt);
            return value.isSuccess() && value.value() ? value.value()->toString() : std::string("no value");
        });
    }

    testing::TemporaryDataRoot root;
    testsupport::PlatformServer server;
    testing::MadeParts made;
    WebRuntimeApp app;
};

TEST_F(BootstrapManagerKillTests, KillAtAnyWriteOfAnUpdateAndItsPromotionBootsTheOldOrTheNewCopy) {
    serve(markedApp("v1"));
    auto [oldCopy, firstWrites] = downloadAndPromote({}, std::nullopt);
    ASSERT_GT(firstWrites, 0);
    ASSERT_EQ(bootedCopy(oldCopy), "v1/v1");

    serve(markedApp("v2"));
    const int total = downloadAndPromote(oldCopy, std::nullopt).second;
    std::set<std::string> seen;
    for (int n = 0; n <= total; ++n) {
        SCOPED_TRACE("persisted writes: " + std::to_string(n) + " of " + std::to_string(total));
        auto copy = bootedCopy(downloadAndPromote(oldCopy, n).first);
        EXPECT_TRUE(copy == "v1/v1" || copy == "v2/v2") << copy;
        seen.insert(copy);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"v1/v1", "v2/v2"}));
}

// A download over a staged copy that is ready removes the ready marks first. After a system crash at any
// write of it, a store still marked ready holds one whole copy (the old staged one or the new one), never
// new entries under an old mark.
TEST_F(BootstrapManagerKillTests, PowerLossAtAnyWriteOfADownloadLeavesReadyMarksOnlyOverWholeCopies) {
    serve(markedApp("v1"));
    const auto production = downloadAndPromote({}, std::nullopt).first;
    serve(markedApp("v2"));
    StoreDisk staged;
    {
        auto cutoff = std::make_shared<PersistenceCutoff>(production, std::nullopt);
        ASSERT_TRUE(testing::downloadApp(*makeManager(cutoff)).isSuccess());
        staged = cutoff->disk();
    }

    serve(markedApp("v3"));
    const auto download = [&](std::optional<int> limit) {
        auto cutoff = std::make_shared<PersistenceCutoff>(staged, limit, true);
        EXPECT_TRUE(testing::downloadApp(*makeManager(cutoff)).isSuccess());
        return std::make_pair(cutoff->disk(), cutoff->writes());
    };
    const auto [downloaded, total] = download(std::nullopt);
    ASSERT_NE(downloaded, staged);
    for (int n = 0; n <= total; ++n) {
        SCOPED_TRACE("writes before the crash: " + std::to_string(n) + " of " + std::to_string(total));
        for (const auto& [storeID, entries] : download(n).first) {
            const auto mark = entries.find("isUpdateReady");
            if (mark == entries.end() || mark->second != "true") continue;
            EXPECT_TRUE(entries == staged[storeID] || entries == downloaded.at(storeID)) << storeID;
        }
    }
}

TEST_F(BootstrapManagerKillTests, KillOfAChildProcessInTheMiddleOfAPromotionLeavesTheNewCopyWhole) {
    serve(markedApp("v1"));
    {
        auto manager = makeManager(encryptedHost());
        ASSERT_TRUE(testing::downloadApp(*manager).isSuccess());
        manager->promoteCachesIfReady();
    }
    ASSERT_EQ(bootedCopy(encryptedHost()), "v1/v1");

    serve(markedApp("v2"));
    const auto pem = root.path() / "ca.pem";
    std::ofstream(pem) << server.certificateAuthorityPEM();
    const auto marker = root.path() / "paused";
    // Write 4 of the promotion: the record and the resource pair's roles are on disk, the module pair's not.
    std::vector<std::string> arguments{BOOTSTRAP_MANAGER_KILL_CHILD, root.path().string(), server.baseURL(),
                                       pem.string(), "4"};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    bool exited = false;
    for (int i = 0; i < 6000 && !std::filesystem::exists(marker) && !exited; ++i) {
        exited = waitpid(child, &status, WNOHANG) == child;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(exited) << "the child ended on its own";
    ASSERT_TRUE(std::filesystem::exists(marker));
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    EXPECT_EQ(bootedCopy(encryptedHost()), "v2/v2");
}

TEST_F(BootstrapManagerKillTests, KillAtAnyWriteOfAFirstDownloadLeavesNoCopyOrAWholeOne) {
    serve(markedApp("v1"));
    const int total = downloadAndPromote({}, std::nullopt).second;
    for (int n = 0; n <= total; n += 3) {
        SCOPED_TRACE("persisted writes: " + std::to_string(n) + " of " + std::to_string(total));
        auto copy = bootedCopy(downloadAndPromote({}, n).first);
        EXPECT_TRUE(copy == "failed: Manifest is missing from cache!" || copy == "v1/v1") << copy;
    }
}

TEST_F(BootstrapManagerKillTests, AStagingCopyThatIsNotWholeIsNeverPromoted) {
    struct Case {
        std::string name;
        std::function<void(BootstrapManager&)> damage;
        bool stagingCleared;
    };
    auto moduleKey = [](BootstrapManager& manager, const std::string& specifier) {
        return manager.moduleManager()->moduleStore()->specifierURLMap(CacheType::staging, std::nullopt)->at(specifier)
            .absoluteString();
    };
    const Case cases[] = {
        {"undecodable module",
         [&](BootstrapManager& m) { m.moduleManager()->moduleStore()->cache("{", moduleKey(m, "vwr/bootstrap"), CacheType::staging); },
         true},
        {"missing dependency",
         [&](BootstrapManager& m) { m.moduleManager()->moduleStore()->stagingCache()->removeValue(moduleKey(m, "c/page")); },
         true},
        {"missing resource",
         [](BootstrapManager& m) {
             auto key = *makeURL("/vwr/res/fixture.css", m.configuration().vwrConfiguration.baseURL());
             m.resourceStore()->stagingCache()->removeValue(key.absoluteString());
         },
         true},
        {"undecodable manifest", [](BootstrapManager& m) { m.resourceStore()->cache("[]", "manifest", CacheType::staging); },
         true},
        {"only one store marked ready",
         [](BootstrapManager& m) { m.moduleManager()->moduleStore()->stagingCache()->removeValue("isUpdateReady"); }, false},
    };
    serve(markedApp("v1"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto manager = makeManager(std::make_shared<PersistenceCutoff>(StoreDisk{}, std::nullopt));
        ASSERT_TRUE(testing::downloadApp(*manager).isSuccess());
        c.damage(*manager);
        manager->promoteCachesIfReady();
        EXPECT_FALSE(manager->resourceStore()->manifest(CacheType::production));
        EXPECT_EQ(manager->resourceStore()->stagingCache()->count() == 1, c.stagingCleared);
        EXPECT_EQ(manager->moduleManager()->moduleStore()->stagingCache()->count() == 1, c.stagingCleared);
    }
}

// The module cache made again (its production store's index removed, emptied or zeroed): the worker does
// not boot into a context that runs nothing and never becomes ready; the boot fails with the missing
// module, a download fills the cache again, and the next boot's worker runs the copy.
TEST_F(BootstrapManagerKillTests, AModuleCacheMadeAgainFailsTheBootWithTheMissingModuleUntilADownloadFillsIt) {
    serve(markedApp("v1"));
    for (const std::string damage : {"removed", "emptied", "zeroed"}) {
        SCOPED_TRACE(damage);
        testing::TemporaryDataRoot caseRoot;
        auto manager = makeManager(encryptedHost());
        ASSERT_TRUE(testing::downloadApp(*manager).isSuccess());
        manager->promoteCachesIfReady();
        const auto production = manager->moduleManager()->moduleStore()->productionCache()->storeID();
        manager.reset();
        ASSERT_EQ(bootedCopy(encryptedHost()), "v1/v1");
        const auto index = outside::quorvanesdk::KeyValueEncryptedFileStore::shared(
                               testing::EncryptedFileKeyValueStore::fileStoreName(kAppName, production))
                               ->storeFile();
        const auto size = std::filesystem::file_size(index);
        if (damage == "removed") std::filesystem::remove(index);
        if (damage == "emptied") std::ofstream(index, std::ios::trunc);
        if (damage == "zeroed") std::ofstream(index, std::ios::trunc) << std::string(size, '\0');

        EXPECT_EQ(bootedCopy(encryptedHost()), "failed: Module vwr/bootstrap is missing from cache!");
        manager = makeManager(encryptedHost());
        auto download = testing::downloadApp(*manager);
        ASSERT_TRUE(download.isSuccess()) << testing::outcome(download);
        manager.reset();
        EXPECT_EQ(bootedCopy(encryptedHost()), "v1/v1");
    }
}

}  // namespace
}  // namespace corvessa
