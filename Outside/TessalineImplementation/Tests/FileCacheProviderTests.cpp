#include "Outside/TessalineImplementation/FileCacheProvider.h"

#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/FileReplacement.h"
#include "Platform/Foundation/Tests/FileCallsDoubles.h"
#include "Platform/Security/AESGCM.h"
#include "Platform/Security/AESGCMSealer.h"
#include "Platform/Security/KeyStore.h"
#include "Platform/Security/PrivateFile.h"
#include "Platform/Security/SHA256.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

namespace outside::tessalineimplementation {
namespace {

namespace fs = std::filesystem;
using platform::foundation::testing::GatedFileCalls;

std::string readFile(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::stringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

class FileCacheProviderTest : public ::testing::Test {
protected:
    testsupport::TemporaryDataRoot dataRoot{"FileCacheTest."};
    const fs::path root = dataRoot.path();
};

// What the completions of handed-over saves answered, in the order the cache gave them; read once the
// cache was flushed (the writer answers them before a flush returns).
struct Answers {
    std::shared_ptr<std::vector<bool>> given = std::make_shared<std::vector<bool>>();
    std::function<void(bool)> record() const {
        return [given = given](bool stored) { given->push_back(stored); };
    }
};

TEST_F(FileCacheProviderTest, StoresEncryptedFilesNamedByKeyHash) {
    FileCacheProvider cache(FileCacheProvider::defaultFolder());
    EXPECT_EQ(cache.folder(), root / "Caches" / "FileCacheProvider");
    const std::string key = "AllAccount";
    const std::string secret = R"([{"name":"Account.LogACall"}])";
    ASSERT_TRUE(cache.save(secret, key));
    EXPECT_EQ(cache.load(key), secret);

    const auto file = cache.folder() / platform::security::SHA256::hexHash(key);
    EXPECT_EQ(cache.fileFor(key), file);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(readFile(file).find("LogACall"), std::string::npos);

    ASSERT_TRUE(cache.save("second", key));
    EXPECT_EQ(cache.load(key), "second");
    EXPECT_TRUE(cache.remove(key));
    EXPECT_FALSE(cache.remove(key));
    EXPECT_EQ(cache.load(key), std::nullopt);
}

TEST_F(FileCacheProviderTest, HostileKeysStayInsideTheFolder) {
    FileCacheProvider cache(root / "cache");
    const std::vector<std::string> keys{"../escape", "/etc/passwd", "a/b/../../c", std::string("nul\0byte", 8),
                                        "",          ".."};
    for (const auto& key : keys) ASSERT_TRUE(cache.save("value of " + key, key));
    for (const auto& key : keys) EXPECT_EQ(cache.load(key), "value of " + key);
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(root / "cache")) {
        EXPECT_EQ(entry.path().filename().string().size(), 64u);
        ++files;
    }
    EXPECT_EQ(files, keys.size());
    EXPECT_FALSE(fs::exists(root / "escape"));
}

TEST_F(FileCacheProviderTest, SurvivesANewProviderAndRejectsSwappedOrAlteredFiles) {
    const auto folder = root / "cache";
    {
        FileCacheProvider first(folder);
        ASSERT_TRUE(first.save("alpha", "a"));
        first.saveHandedOver("beta", "b");
    }
    FileCacheProvider cache(folder);
    EXPECT_EQ(cache.load("a"), "alpha");
    EXPECT_EQ(cache.load("b"), "beta") << "written before its provider was destroyed";

    fs::copy_file(cache.fileFor("a"), cache.fileFor("b"), fs::copy_options::overwrite_existing);
    EXPECT_EQ(cache.load("b"), std::nullopt);

    auto bytes = readFile(cache.fileFor("a"));
    bytes.back() ^= 0x01;
    std::ofstream(cache.fileFor("a"), std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_EQ(cache.load("a"), std::nullopt);
}

TEST_F(FileCacheProviderTest, ClearRemovesEntriesOnlyAndCacheStaysUsable) {
    FileCacheProvider cache(root / "cache");
    ASSERT_TRUE(cache.save("1", "one"));
    ASSERT_TRUE(cache.save("2", "two"));
    std::ofstream(root / "cache" / "README") << "not an entry";
    cache.clear();
    EXPECT_EQ(cache.load("one"), std::nullopt);
    EXPECT_EQ(cache.load("two"), std::nullopt);
    EXPECT_TRUE(fs::exists(root / "cache" / "README"));
    ASSERT_TRUE(cache.save("3", "three"));
    EXPECT_EQ(cache.load("three"), "3");
}

// Threads that save a key, handing over or waiting, and load it meanwhile, only ever see a whole value.
TEST_F(FileCacheProviderTest, ConcurrentWritersAndReadersSeeWholeValues) {
    FileCacheProvider cache(root / "cache");
    const std::string a(4096, 'a');
    const std::string b(4096, 'b');
    std::vector<std::thread> threads;
    std::atomic<int> torn{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                if (t < 2) {
                    cache.save(t % 2 ? a : b, "shared");
                } else {
                    cache.saveHandedOver(t % 2 ? a : b, "shared");
                }
                auto value = cache.load("shared");
                if (value && *value != a && *value != b) ++torn;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(torn.load(), 0);
    cache.flush();
    const auto last = cache.load("shared");
    EXPECT_TRUE(last == a || last == b);
}

// A cryptor over a key of its own, counting the sealers it made.
struct CountingCryptor {
    std::string key = platform::security::AESGCM::makeKey();
    std::shared_ptr<std::atomic<int>> sealers = std::make_shared<std::atomic<int>>(0);

    FileCacheProvider::Cryptor cryptor() const {
        return {[key = key, sealers = sealers] {
                    ++*sealers;
                    return platform::security::AESGCMSealer(platform::foundation::Data(key));
                },
                [key = key](std::string_view bytes) -> std::optional<platform::foundation::Data> {
                    try {
                        return platform::security::AESGCM::open(bytes, key);
                    } catch (const std::exception&) {
                        return std::nullopt;
                    }
                }};
    }
};

TEST_F(FileCacheProviderTest, CryptorSealsNewEntriesAndEarlierFilesStillOpen) {
    {
        FileCacheProvider before(root / "cache");
        ASSERT_TRUE(before.save("sealed before", "old"));
    }
    CountingCryptor counting;
    FileCacheProvider cache(root / "cache", counting.cryptor());
    EXPECT_EQ(cache.load("old"), "sealed before");

    ASSERT_TRUE(cache.save("through the cryptor", "new"));
    EXPECT_EQ(counting.sealers->load(), 1);
    EXPECT_EQ(readFile(cache.fileFor("new")).find("cryptor"), std::string::npos);
    EXPECT_EQ(cache.load("new"), "through the cryptor");

    // Another cache over the same folder with another cryptor's key does not read it.
    FileCacheProvider stranger(root / "cache", CountingCryptor{}.cryptor());
    EXPECT_EQ(stranger.load("new"), std::nullopt);
}

TEST_F(FileCacheProviderTest, CryptorFileIsTheMarkerThenTheSealedNameAndData) {
    CountingCryptor counting;
    FileCacheProvider cache(root / "cache", counting.cryptor());
    const std::string data = "{\"records\":" + std::string(200'000, 'n') + "}";
    ASSERT_TRUE(cache.save(data, "large"));
    const auto file = cache.fileFor("large");
    const auto contents = readFile(file);
    ASSERT_TRUE(contents.starts_with("FCPC1:"));
    EXPECT_EQ(platform::security::AESGCM::open(std::string_view(contents).substr(6), counting.key),
              file.filename().string() + data);
    EXPECT_EQ(cache.load("large"), data);
}

TEST_F(FileCacheProviderTest, CryptorEntryCopiedUnderAnotherKeyDoesNotOpen) {
    FileCacheProvider cache(root / "cache", CountingCryptor{}.cryptor());
    ASSERT_TRUE(cache.save("mine", "a"));
    ASSERT_TRUE(cache.save("theirs", "b"));
    fs::copy_file(cache.fileFor("a"), cache.fileFor("b"), fs::copy_options::overwrite_existing);
    EXPECT_EQ(cache.load("b"), std::nullopt);
    EXPECT_EQ(cache.load("a"), "mine");
}

std::vector<std::string> cacheLogLines() {
    std::vector<std::string> lines;
    for (const auto& entry : quorvanesdk::QVSDKLogger::shared("FileCacheProvider")->entries()) {
        EXPECT_EQ(entry.level, quorvanesdk::QVSDKLogger::Level::error);
        lines.push_back(entry.message);
    }
    return lines;
}

// A cryptor that cannot make a sealer (no key) fails a save before anything is handed over: a written one
// answers false, a handed-over one's completion false before the call returns; the failure is logged and
// the old entry stays.
TEST_F(FileCacheProviderTest, CryptorThatCannotSealLeavesTheOldEntry) {
    CountingCryptor counting;
    {
        FileCacheProvider cache(root / "cache", counting.cryptor());
        ASSERT_TRUE(cache.save("kept", "key"));
    }
    auto cannotSeal = counting.cryptor();
    cannotSeal.sealer = []() -> platform::security::AESGCMSealer { throw std::runtime_error("no key"); };
    FileCacheProvider failing(root / "cache", cannotSeal);
    quorvanesdk::QVSDKLogger::shared("FileCacheProvider")->clear();
    EXPECT_FALSE(failing.save("lost", "key"));
    Answers answers;
    failing.saveHandedOver("lost", "key", answers.record());
    EXPECT_EQ(*answers.given, std::vector<bool>{false}) << "answered before the call returned";
    EXPECT_EQ(failing.load("key"), "kept");
    const auto logged = "The cache entry " + failing.fileFor("key").filename().string() + " was not saved: no key";
    EXPECT_EQ(cacheLogLines(), (std::vector<std::string>{logged, logged}));
}

// The entries are what the offline app needs at its next start: each is on disk once written, the new file
// flushed before it is renamed over the old one and the folder flushed after, with the cache's own key
// (itself written durably to the key store) or through a cryptor, written or handed over.
TEST_F(FileCacheProviderTest, AnEntryIsFlushedBeforeItsRenameAndItsFolderAfter) {
    using platform::foundation::testing::RecordingFileCalls;
    const std::vector<std::pair<std::string, std::optional<FileCacheProvider::Cryptor>>> cases{
        {"own key", std::nullopt}, {"cryptor", CountingCryptor{}.cryptor()}};
    const std::vector<std::string> durable{"flush temporary", "rename", "flush folder"};
    for (const auto& [name, cryptor] : cases) {
        SCOPED_TRACE(name);
        FileCacheProvider cache(root / name, cryptor);
        // On the heap: the calls lock their mutex under the application data's lock, and a mutex on the
        // stack can take the place of an earlier test's (a provider's key lock, taken before that lock),
        // which ThreadSanitizer, seeing no end of either, takes for the same one locked in both orders.
        const auto calls = std::make_unique<RecordingFileCalls>();
        platform::foundation::ScopedFileCalls scope(*calls);
        ASSERT_TRUE(cache.save("primed records", "Quintarel.PrimedRecords"));
        cache.saveHandedOver("primed records again", "Quintarel.PrimedRecords");
        cache.flush();
        EXPECT_EQ(calls->callsFor(cache.fileFor("Quintarel.PrimedRecords")),
                  (std::vector<std::string>{"flush temporary", "rename", "flush folder", "flush temporary", "rename",
                                            "flush folder"}));
        if (!cryptor) {
            EXPECT_EQ(calls->callsFor(platform::security::KeyStore::standardPath()), durable);
        }
    }
}

// Notes, for each flush of the cache's folder, the entry files the folder still held then.
class FolderFlushFileCalls : public platform::foundation::FileCalls {
public:
    explicit FolderFlushFileCalls(fs::path folder, bool fails = false) : folder_(std::move(folder)), fails_(fails) {}

    int flushFolder(const fs::path& folder) override {
        if (folder != folder_) return FileCalls::flushFolder(folder);
        std::size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().size() == 64) ++entries;
        }
        std::lock_guard lock(mutex_);
        entriesAtFlushes_.push_back(entries);
        if (!fails_) return FileCalls::flushFolder(folder);
        errno = EIO;
        return -1;
    }
    std::vector<std::size_t> entriesAtFlushes() const {
        std::lock_guard lock(mutex_);
        return entriesAtFlushes_;
    }

private:
    const fs::path folder_;
    const bool fails_;
    mutable std::mutex mutex_;
    std::vector<std::size_t> entriesAtFlushes_;  // guarded by mutex_
};

// A remove or a clear that a later start must not undo flushes the folder once, after its removals; one
// that removed nothing flushes nothing. A remove whose folder cannot be flushed answers false, and a clear
// logs it.
TEST_F(FileCacheProviderTest, ARemoveOrAClearFlushesTheFolderOnceAfterItsRemovals) {
    const auto folder = root / "cache";
    FileCacheProvider cache(folder);
    for (const auto* key : {"one", "two", "three"}) ASSERT_TRUE(cache.save(key, key));
    {
        const auto calls = std::make_unique<FolderFlushFileCalls>(folder);
        platform::foundation::ScopedFileCalls scope(*calls);
        EXPECT_TRUE(cache.remove("one"));
        EXPECT_EQ(calls->entriesAtFlushes(), std::vector<std::size_t>{2}) << "after the removal";
        EXPECT_FALSE(cache.remove("one"));
        cache.clear();
        EXPECT_EQ(calls->entriesAtFlushes(), (std::vector<std::size_t>{2, 0})) << "once, after every removal";
        cache.clear();
        EXPECT_EQ(calls->entriesAtFlushes().size(), 2u) << "nothing removed, nothing flushed";
    }
    for (const auto* key : {"one", "two"}) ASSERT_TRUE(cache.save(key, key));
    quorvanesdk::QVSDKLogger::shared("FileCacheProvider")->clear();
    {
        const auto calls = std::make_unique<FolderFlushFileCalls>(folder, true);
        platform::foundation::ScopedFileCalls scope(*calls);
        EXPECT_FALSE(cache.remove("one"));
        cache.clear();
    }
    const auto lines = cacheLogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "The cache entry " + cache.fileFor("one").filename().string() +
                            " was removed, but its folder could not be flushed: Input/output error");
    EXPECT_EQ(lines[1], "The cache was cleared, but its folder could not be flushed: Input/output error");
}

// Handed-over saves return before the disk: while the writer is held in the middle of a write, further
// saves return, loads answer the newest value, and no completion has come; once the writer goes on, each
// save is answered true, in order, and the disk ends with the newest value of each key.
TEST_F(FileCacheProviderTest, HandedOverSavesReturnBeforeTheDiskAndAreReadBackInOrder) {
    const std::pair<const char*, std::optional<FileCacheProvider::Cryptor>> cases[] = {
        {"own key", std::nullopt}, {"cryptor", CountingCryptor{}.cryptor()}};
    for (const auto& [name, cryptor] : cases) {
        SCOPED_TRACE(name);
        const auto folder = root / name;
        FileCacheProvider cache(folder, cryptor);
        // The cache's own key is made, and written to the key store, before the writer is held.
        ASSERT_TRUE(cache.save("made", "blocker"));
        Answers answers;
        GatedFileCalls gate(GatedFileCalls::Gated::fileFlushes);
        {
            platform::foundation::ScopedFileCalls scope(gate);
            cache.saveHandedOver("first", "flag", answers.record());
            ASSERT_TRUE(gate.waitUntilEntered());
            cache.saveHandedOver("second", "flag", answers.record());
            cache.saveHandedOver("third", "flag", answers.record());
            cache.saveHandedOver("other", "another flag", answers.record());
            EXPECT_EQ(cache.load("flag"), "third");
            EXPECT_EQ(cache.load("another flag"), "other");
            EXPECT_FALSE(fs::exists(cache.fileFor("flag"))) << "still being written";
            EXPECT_TRUE(answers.given->empty());
            gate.open();
            cache.flush();
        }
        EXPECT_EQ(*answers.given, (std::vector<bool>{true, true, true, true}));
        FileCacheProvider reader(folder, cryptor);
        EXPECT_EQ(reader.load("flag"), "third");
        EXPECT_EQ(reader.load("another flag"), "other");
    }
}

// A written save, a remove and a clear return once done, after the saves handed over before them: a
// written entry is on disk, and a removed or cleared one does not come back.
TEST_F(FileCacheProviderTest, WrittenSavesRemovesAndClearsWaitForTheWritesHandedOverBeforeThem) {
    FileCacheProvider cache(root / "cache");
    cache.saveHandedOver("handed over", "earlier");
    ASSERT_TRUE(cache.save("written", "written"));
    EXPECT_TRUE(fs::exists(cache.fileFor("earlier")));
    EXPECT_TRUE(fs::exists(cache.fileFor("written")));

    const std::vector<std::pair<std::string, std::function<void()>>> ends{
        {"remove", [&] { EXPECT_TRUE(cache.remove("flag")); }}, {"clear", [&] { cache.clear(); }}};
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(cache.save("old", "flag"));
        cache.saveHandedOver("new", "flag");
        end();
        EXPECT_EQ(cache.load("flag"), std::nullopt);
        EXPECT_FALSE(fs::exists(cache.fileFor("flag")));
        EXPECT_EQ(FileCacheProvider(root / "cache").load("flag"), std::nullopt);
    }
    EXPECT_FALSE(cache.remove("flag"));
}

// A cryptor over a key that the test and its child process share.
FileCacheProvider::Cryptor sharedKeyCryptor() {
    CountingCryptor shared;
    shared.key = std::string(32, 'k');
    return shared.cryptor();
}

// The folder of the exit test: named by the test's process, which is its child's parent.
fs::path exitFolder(pid_t testProcess) {
    return fs::path(::testing::TempDir()) / ("file-cache-exit-" + std::to_string(testProcess));
}

// The threads that may end the process.
enum class ExitingThread { main, worker, stranger };

// Ends the process from `thread`; never returns.
[[noreturn]] void exitFrom(ExitingThread thread) {
    switch (thread) {
        case ExitingThread::main: std::exit(0);
        case ExitingThread::worker:
            platform::dispatch::DispatchQueue::global()->async([] { std::exit(0); });
            break;
        case ExitingThread::stranger: std::thread([] { std::exit(0); }).join(); break;
    }
    for (;;) ::pause();
}

std::string largeEntry(int index) { return std::string(262'144, static_cast<char>('a' + index)); }

// A provider its owner never destroys still writes what was handed over before the process exits,
// whichever thread ends it: the main one, a worker of ours, or one that never ran code of ours.
TEST_F(FileCacheProviderTest, WhatWasHandedOverIsWrittenBeforeTheProcessExits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto folder = exitFolder(::getpid());
    const std::pair<const char*, ExitingThread> cases[] = {
        {"the main thread", ExitingThread::main},
        {"a worker of the pool", ExitingThread::worker},
        {"a thread that never ran code of ours", ExitingThread::stranger}};
    for (const auto& [name, thread] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(folder);
        EXPECT_EXIT(
            {
                fs::remove_all(root);  // the child's own data root, left unused
                auto* kept = new FileCacheProvider(exitFolder(::getppid()), sharedKeyCryptor());
                for (int index = 0; index < 8; ++index) {
                    kept->saveHandedOver(largeEntry(index), "entry " + std::to_string(index));
                }
                kept->saveHandedOver("last", "flag");
                exitFrom(thread);
            },
            ::testing::ExitedWithCode(0), "");
        FileCacheProvider cache(folder, sharedKeyCryptor());
        for (int index = 0; index < 8; ++index) {
            EXPECT_TRUE(cache.load("entry " + std::to_string(index)) == largeEntry(index)) << "entry " << index;
        }
        EXPECT_EQ(cache.load("flag"), "last");
    }
    fs::remove_all(folder);
}

// With every flush of the entry's file failing, a write fails: it is logged with its reason, answered
// false to the save it belongs to (a written save from the main thread as from any other, a handed-over
// one through its completion), and leaves the entry as the disk holds it, for this provider's loads too.
TEST_F(FileCacheProviderTest, AFailedWriteIsLoggedAndAnsweredToItsSave) {
    using platform::foundation::testing::FailingFileCalls;
    const auto folder = root / "cache";
    FileCacheProvider cache(folder);
    ASSERT_TRUE(cache.save("old", "flag"));
    const auto fileName = cache.fileFor("flag").filename().string();
    quorvanesdk::QVSDKLogger::shared("FileCacheProvider")->clear();
    Answers answers;
    {
        FailingFileCalls failing("flush", fileName);
        platform::foundation::ScopedFileCalls scope(failing);

        EXPECT_FALSE(cache.save("written", "flag")) << "asked to be written, answered";
        bool savedElsewhere = true;
        std::thread([&] { savedElsewhere = cache.save("written elsewhere", "flag"); }).join();
        EXPECT_FALSE(savedElsewhere);
        cache.saveHandedOver("handed over", "flag", answers.record());
        ASSERT_TRUE(cache.save("other", "other key")) << "another entry is written all the same";
        EXPECT_EQ(*answers.given, std::vector<bool>{false}) << "answered before the later save";
        EXPECT_EQ(cache.load("flag"), "old");
        EXPECT_EQ(FileCacheProvider(folder).load("flag"), "old");
        const auto lines = cacheLogLines();
        ASSERT_EQ(lines.size(), 3u);
        const std::string logged = "The cache entry " + fileName + " could not be written: ";
        for (const auto& line : lines) EXPECT_TRUE(line.starts_with(logged) && line.size() > logged.size()) << line;
    }
    EXPECT_TRUE(cache.save("at last", "flag"));
    EXPECT_EQ(FileCacheProvider(folder).load("flag"), "at last");
}

// The revision of an entry: the same number while it holds what this provider's save wrote or its load
// read, pending or written; another number, or nothing, once a save, a remove, a clear, another provider's
// write or a failed write changed it.
TEST_F(FileCacheProviderTest, ARevisionStaysWhileTheEntryHoldsWhatThisProviderSavedOrRead) {
    using platform::foundation::testing::FailingFileCalls;
    const auto folder = root / "cache";
    const auto cryptor = sharedKeyCryptor();
    FileCacheProvider cache(folder, cryptor);
    EXPECT_EQ(cache.revision("flag"), std::nullopt) << "never saved";
    GatedFileCalls gate(GatedFileCalls::Gated::fileFlushes);
    std::optional<std::uint64_t> pending;
    {
        platform::foundation::ScopedFileCalls scope(gate);
        cache.saveHandedOver("first", "flag");
        ASSERT_TRUE(gate.waitUntilEntered());
        pending = cache.revision("flag");
        gate.open();
        cache.flush();
    }
    ASSERT_TRUE(pending);
    EXPECT_EQ(cache.revision("flag"), pending) << "written";
    EXPECT_EQ(cache.load("flag"), "first");
    EXPECT_EQ(cache.revision("flag"), pending) << "read back";

    ASSERT_TRUE(cache.save("second", "flag"));
    const auto second = cache.revision("flag");
    ASSERT_TRUE(second);
    EXPECT_NE(second, pending);

    const std::vector<std::pair<std::string, std::function<void()>>> changes{
        {"removed", [&] { cache.remove("flag"); }},
        {"cleared", [&] { cache.clear(); }},
        {"written by another provider", [&] { ASSERT_TRUE(FileCacheProvider(folder, cryptor).save("theirs", "flag")); }},
        {"a failed write",
         [&] {
             FailingFileCalls failing("rename", cache.fileFor("flag").filename().string());
             platform::foundation::ScopedFileCalls scope(failing);
             EXPECT_FALSE(cache.save("lost", "flag"));
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(cache.save("mine", "flag"));
        ASSERT_TRUE(cache.revision("flag"));
        change();
        EXPECT_EQ(cache.revision("flag"), std::nullopt);
    }

    // What a new provider reads keeps its revision until another provider writes over it.
    FileCacheProvider restarted(folder, cryptor);
    EXPECT_EQ(restarted.load("flag"), "mine");
    const auto read = restarted.revision("flag");
    ASSERT_TRUE(read);
    EXPECT_EQ(restarted.load("flag"), "mine");
    EXPECT_EQ(restarted.revision("flag"), read);
    ASSERT_TRUE(FileCacheProvider(folder, cryptor).save("mine", "flag"));
    EXPECT_EQ(restarted.revision("flag"), std::nullopt) << "the same bytes, written again by another";
}

// A writer that replaces the entry's file between the save's rename and anything after it: the save's
// revision is of the file the save put in place, so the cache does not vouch for the other writer's file.
TEST_F(FileCacheProviderTest, ARevisionIsOfTheFileTheSavePutInPlaceNotOfOneThatReplacedIt) {
    using platform::foundation::testing::ReplacedAfterRenameFileCalls;
    FileCacheProvider cache(root / "cache");
    ASSERT_TRUE(cache.save("made", "other"));  // the key is made before the seam is in place
    const auto fileName = cache.fileFor("flag").filename().string();
    const std::pair<const char*, std::function<void()>> saves[] = {
        {"written", [&] { ASSERT_TRUE(cache.save("mine", "flag")); }},
        {"handed over",
         [&] {
             cache.saveHandedOver("mine", "flag");
             cache.flush();
         }},
    };
    for (const auto& [name, save] : saves) {
        SCOPED_TRACE(name);
        {
            ReplacedAfterRenameFileCalls another(fileName, "another writer's bytes");
            platform::foundation::ScopedFileCalls scope(another);
            save();
            ASSERT_EQ(another.replaced(), 1);
        }
        EXPECT_EQ(cache.revision("flag"), std::nullopt);
        EXPECT_EQ(cache.load("flag"), std::nullopt) << "the other writer's file does not open";
    }
}

TEST_F(FileCacheProviderTest, ASaveCutShortLeavesNoTemporaryOnceTheCacheIsMadeAgain) {
    const auto folder = root / "cache";
    {
        FileCacheProvider cache(folder);
        ASSERT_TRUE(cache.save("kept", "kept"));
        ASSERT_TRUE(cache.save("old", "large"));
        platform::foundation::testing::CutShortFileCalls cut(cache.fileFor("large").filename().string());
        platform::foundation::ScopedFileCalls scope(cut);
        cache.saveHandedOver(std::string(262'144, 'x'), "large");
        cache.flush();
        EXPECT_EQ(cache.load("large"), std::string(262'144, 'x')) << "kept in memory for this process";
    }
    std::ofstream(folder / "README") << "not an entry";
    ASSERT_EQ(std::distance(fs::directory_iterator(folder), {}), 4) << "the cut save left its temporary";

    FileCacheProvider cache(folder);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{cache.fileFor("kept").filename().string(),
                                            cache.fileFor("large").filename().string(), "README"}));
    EXPECT_EQ(cache.load("large"), "old");
    EXPECT_EQ(cache.load("kept"), "kept");
}

// A text of `size` bytes that differ from one to the next, and `count` views that cut it where they fall.
std::string patterned(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 131 + i / 7);
    return text;
}

std::vector<std::string_view> cut(std::string_view text, std::initializer_list<std::size_t> ends) {
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    for (const auto end : ends) {
        pieces.push_back(text.substr(from, end - from));
        from = end;
    }
    pieces.push_back(text.substr(from));
    return pieces;
}

// An entry sealed as it is written, whole or from pieces, written or handed over, is the box a whole seal
// under the cache's key and the file's name makes: nonce, ciphertext, tag, opened by that seal's reader; an
// entry written whole by earlier versions still loads.
TEST_F(FileCacheProviderTest, AnEntrySealedAsItIsWrittenIsTheBoxOfAWholeSeal) {
    using platform::security::AESGCM;
    const auto folder = root / "cache";
    FileCacheProvider cache(folder);
    const auto data = patterned(3 * AESGCM::kSealPieceSize + 12'345);
    const auto pieces = cut(data, {0, 1, 17, AESGCM::kSealPieceSize + 3, AESGCM::kSealPieceSize + 3, 150'000});
    struct Case {
        const char* what;
        std::function<bool()> save;
    };
    const Case cases[] = {
        {"whole, written", [&] { return cache.save(data, "entry"); }},
        {"pieces, written", [&] { return cache.savePieces(pieces, "entry"); }},
        {"whole, handed over",
         [&] {
             cache.saveHandedOver(data, "entry");
             cache.flush();
             return true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cache.remove("entry");
        ASSERT_TRUE(c.save());
        const auto file = cache.fileFor("entry");
        const auto key = platform::security::KeyStore::standard().item("com.quorvane.tessaline.filecache",
                                                                      folder.string());
        ASSERT_TRUE(key);
        const auto box = readFile(file);
        EXPECT_EQ(box.size(), AESGCM::kNonceSize + data.size() + AESGCM::kTagSize);
        EXPECT_TRUE(AESGCM::open(box, *key, file.filename().string()) == data);
        EXPECT_TRUE(FileCacheProvider(folder).load("entry") == data);
    }

    const auto key = *platform::security::KeyStore::standard().item("com.quorvane.tessaline.filecache", folder.string());
    const auto earlier = cache.fileFor("written whole");
    platform::security::writePrivateFileAtomically(earlier, AESGCM::seal(data, key, earlier.filename().string()));
    EXPECT_TRUE(FileCacheProvider(folder).load("written whole") == data);
}

// Through a cryptor, each save takes one sealer of the cryptor before it returns, written or handed over
// (while the writer is still held); the file is the marker and the box a whole seal of the name and the
// data makes, which the cryptor's decrypt opens, whole or from pieces.
TEST_F(FileCacheProviderTest, ACryptorsSealerIsTakenAsTheSaveIsAskedForAndSealsTheWholeBox) {
    using platform::security::AESGCM;
    const auto folder = root / "cache";
    CountingCryptor counting;
    FileCacheProvider cache(folder, counting.cryptor());
    const auto data = patterned(3 * AESGCM::kSealPieceSize + 12'345);
    const auto pieces = cut(data, {17, AESGCM::kSealPieceSize + 3, 150'000});
    const auto checkFile = [&] {
        const auto name = cache.fileFor("entry").filename().string();
        const auto contents = readFile(cache.fileFor("entry"));
        ASSERT_TRUE(contents.starts_with("FCPC1:"));
        const auto box = std::string_view(contents).substr(6);
        EXPECT_EQ(box.size(), AESGCM::kNonceSize + name.size() + data.size() + AESGCM::kTagSize);
        EXPECT_TRUE(counting.cryptor().decrypt(box) == name + data);
        EXPECT_TRUE(FileCacheProvider(folder, counting.cryptor()).load("entry") == data);
    };
    ASSERT_TRUE(cache.savePieces(pieces, "entry"));
    EXPECT_EQ(counting.sealers->load(), 1);
    checkFile();

    cache.remove("entry");
    GatedFileCalls gate(GatedFileCalls::Gated::fileFlushes);
    {
        platform::foundation::ScopedFileCalls scope(gate);
        cache.saveHandedOver(data, "entry");
        EXPECT_EQ(counting.sealers->load(), 2) << "taken before the save returned";
        ASSERT_TRUE(gate.waitUntilEntered());
        gate.open();
        cache.flush();
    }
    EXPECT_EQ(counting.sealers->load(), 2);
    checkFile();
}

// A disk that fills up in the middle of an entry's write leaves the old entry whole and no temporary,
// however the entry was saved; the failure is logged and answered.
TEST_F(FileCacheProviderTest, ADiskThatFillsUpInTheMiddleOfAWriteLeavesTheOldEntry) {
    using platform::foundation::testing::FullDiskFileCalls;
    const auto large = patterned(600'000);
    const auto pieces = cut(large, {250'000});
    struct Case {
        const char* what;
        std::optional<FileCacheProvider::Cryptor> cryptor;
        bool handedOver;
    };
    const Case cases[] = {
        {"own key, written", std::nullopt, false},
        {"own key, handed over", std::nullopt, true},
        {"cryptor, written", CountingCryptor{}.cryptor(), false},
        {"cryptor, handed over", CountingCryptor{}.cryptor(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto folder = root / c.what;
        FileCacheProvider cache(folder, c.cryptor);
        ASSERT_TRUE(cache.save("old", "entry"));
        quorvanesdk::QVSDKLogger::shared("FileCacheProvider")->clear();
        {
            FullDiskFileCalls full(300'000, cache.fileFor("entry").filename().string());
            platform::foundation::ScopedFileCalls scope(full);
            if (c.handedOver) {
                Answers answers;
                cache.saveHandedOver(large, "entry", answers.record());
                cache.flush();
                EXPECT_EQ(*answers.given, std::vector<bool>{false});
            } else {
                EXPECT_FALSE(cache.savePieces(pieces, "entry"));
            }
            EXPECT_GT(full.refused(), 0);
        }
        EXPECT_EQ(cache.load("entry"), "old");
        EXPECT_EQ(FileCacheProvider(folder, c.cryptor).load("entry"), "old");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1) << "no temporary left";
        const auto lines = cacheLogLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("could not be written"), std::string::npos) << lines[0];
    }
}

}  // namespace
}  // namespace outside::tessalineimplementation
