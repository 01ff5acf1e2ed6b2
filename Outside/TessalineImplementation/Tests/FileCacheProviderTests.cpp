#include "Outside/TessalineImplementation/FileCacheProvider.h"

#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/FileReplacement.h"
#include "Platform/Foundation/Tests/FileCallsDoubles.h"
#include "Platform/Security/AESGCM.h"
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

TEST_F(FileCacheProviderTest, StoresEncryptedFilesNamedByKeyHash) {
    FileCacheProvider cache(FileCacheProvider::defaultFolder());
    EXPECT_EQ(cache.folder(), root / "Caches" / "FileCacheProvider");
    const std::string key = "AllAccount";
    const std::string secret = R"([{"name":"Account.LogACall"}])";
    ASSERT_TRUE(cache.save(secret, key));
    EXPECT_EQ(cache.load(key), secret);
    cache.waitUntilWritten();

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
    cache.waitUntilWritten();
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
        ASSERT_TRUE(first.save("beta", "b"));
    }
    FileCacheProvider cache(folder);
    EXPECT_EQ(cache.load("a"), "alpha");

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
    cache.waitUntilWritten();
    std::ofstream(root / "cache" / "README") << "not an entry";
    cache.clear();
    EXPECT_EQ(cache.load("one"), std::nullopt);
    EXPECT_EQ(cache.load("two"), std::nullopt);
    EXPECT_TRUE(fs::exists(root / "cache" / "README"));
    ASSERT_TRUE(cache.save("3", "three"));
    EXPECT_EQ(cache.load("three"), "3");
}

TEST_F(FileCacheProviderTest, ConcurrentWritersAndReadersSeeWholeValues) {
    FileCacheProvider cache(root / "cache");
    const std::string a(4096, 'a');
    const std::string b(4096, 'b');
    std::vector<std::thread> threads;
    std::atomic<int> torn{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                cache.save(t % 2 ? a : b, "shared");
                auto value = cache.load("shared");
                if (value && *value != a && *value != b) ++torn;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(torn.load(), 0);
    const auto last = cache.load("shared");
    EXPECT_TRUE(last == a || last == b);
}

// A cryptor over a key of its own, counting what it is asked to encrypt. Its piecewise form seals into its
// output as well, and notes for each sealing begun the thread it ran on; of the last, the first piece it
// was handed and where the others lie.
struct CountingCryptor {
    struct Sealings {
        std::mutex mutex;
        int begun = 0;                            // guarded by mutex
        std::vector<std::thread::id> threads;     // guarded by mutex
        std::string firstPiece;                   // guarded by mutex
        std::vector<std::string_view> restPieces;  // guarded by mutex; not to be read once the write is done
    };

    std::string key = platform::security::AESGCM::makeKey();
    std::shared_ptr<int> encrypted = std::make_shared<int>(0);
    std::shared_ptr<Sealings> sealings = std::make_shared<Sealings>();

    FileCacheProvider::Cryptor cryptor() const {
        return {[key = key, encrypted = encrypted](std::span<const std::string_view> pieces) {
                    ++*encrypted;
                    return platform::security::AESGCM::seal(pieces, key);
                },
                [key = key](std::string_view bytes) -> std::optional<platform::foundation::Data> {
                    try {
                        return platform::security::AESGCM::open(bytes, key);
                    } catch (const std::exception&) {
                        return std::nullopt;
                    }
                }};
    }

    FileCacheProvider::Cryptor piecewise() const {
        auto piecewise = cryptor();
        piecewise.beginSealing = [key = key, sealings = sealings] {
            {
                std::lock_guard lock(sealings->mutex);
                ++sealings->begun;
            }
            return FileCacheProvider::Cryptor::Sealing(
                [key, sealings, nonce = platform::security::AESGCM::makeNonce()](
                    std::span<const std::string_view> pieces, const FileCacheProvider::Cryptor::Output& output) {
                    {
                        std::lock_guard lock(sealings->mutex);
                        sealings->threads.push_back(std::this_thread::get_id());
                        sealings->firstPiece = pieces.empty() ? "" : pieces.front();
                        sealings->restPieces.assign(pieces.begin() + (pieces.empty() ? 0 : 1), pieces.end());
                    }
                    platform::security::AESGCM::sealInto(pieces, key, nonce, {}, output);
                });
        };
        return piecewise;
    }

    int sealingsBegun() const {
        std::lock_guard lock(sealings->mutex);
        return sealings->begun;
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
    EXPECT_EQ(*counting.encrypted, 1);
    cache.waitUntilWritten();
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
    cache.waitUntilWritten();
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
    cache.waitUntilWritten();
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

// A cryptor that cannot encrypt, or cannot begin a sealing (no key), answers false from the main thread as
// from another, before anything is handed over: the failure is logged and the old entry stays.
TEST_F(FileCacheProviderTest, CryptorThatCannotEncryptLeavesTheOldEntry) {
    CountingCryptor counting;
    FileCacheProvider cache(root / "cache", counting.cryptor());
    ASSERT_TRUE(cache.save("kept", "key"));
    cache.waitUntilWritten();
    auto cannotEncrypt = counting.cryptor();
    cannotEncrypt.encrypt = [](std::span<const std::string_view>) -> platform::foundation::Data {
        throw std::runtime_error("no key");
    };
    auto cannotBeginSealing = counting.piecewise();
    cannotBeginSealing.beginSealing = []() -> FileCacheProvider::Cryptor::Sealing {
        throw std::runtime_error("no key");
    };
    const std::pair<const char*, FileCacheProvider::Cryptor> cryptors[] = {
        {"whole", cannotEncrypt}, {"piecewise", cannotBeginSealing}};
    for (const auto& [name, cryptor] : cryptors) {
        SCOPED_TRACE(name);
        FileCacheProvider failing(root / "cache", cryptor);
        quorvanesdk::QVSDKLogger::shared("FileCacheProvider")->clear();
        EXPECT_FALSE(failing.save("lost", "key"));
        bool saved = true;
        std::thread([&] { saved = failing.save("lost", "key"); }).join();
        EXPECT_FALSE(saved);
        EXPECT_TRUE(failing.waitUntilWritten()) << "nothing was handed over";
        EXPECT_EQ(failing.load("key"), "kept");
        const auto logged = "The cache entry " + failing.fileFor("key").filename().string() + " was not saved: no key";
        EXPECT_EQ(cacheLogLines(), (std::vector<std::string>{logged, logged}));
    }
}

// The entries are what the offline app needs at its next start: each is on disk before save returns, the
// new file flushed before it is renamed over the old one and the folder flushed after, with the cache's
// own key (itself written durably to the key store) or through a cryptor, whole or piece by piece.
TEST_F(FileCacheProviderTest, AnEntryIsFlushedBeforeItsRenameAndItsFolderAfter) {
    using platform::foundation::testing::RecordingFileCalls;
    const std::vector<std::pair<std::string, std::optional<FileCacheProvider::Cryptor>>> cases{
        {"own key", std::nullopt},
        {"cryptor", CountingCryptor{}.cryptor()},
        {"piecewise cryptor", CountingCryptor{}.piecewise()}};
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
        cache.waitUntilWritten();
        ASSERT_TRUE(cache.save("primed records again", "Quintarel.PrimedRecords"));
        cache.waitUntilWritten();
        EXPECT_EQ(calls->callsFor(cache.fileFor("Quintarel.PrimedRecords")),
                  (std::vector<std::string>{"flush temporary", "rename", "flush folder", "flush temporary", "rename",
                                            "flush folder"}));
        if (!cryptor) {
            EXPECT_EQ(calls->callsFor(platform::security::KeyStore::standardPath()), durable);
        }
    }
}

// The main thread hands its saves over and never waits for the disk: while the writer is held in the
// middle of a write, further saves return, loads answer the newest value, and once the writer goes on
// the disk ends with the newest value of each key.
TEST_F(FileCacheProviderTest, SavesFromTheMainThreadReturnBeforeTheDiskAndAreReadBackInOrder) {
    CountingCryptor counting;
    const std::pair<const char*, FileCacheProvider::Cryptor> cryptors[] = {
        {"cryptor", counting.cryptor()}, {"piecewise cryptor", counting.piecewise()}};
    for (const auto& [name, cryptor] : cryptors) {
        SCOPED_TRACE(name);
        const auto folder = root / name;
        FileCacheProvider cache(folder, cryptor);
        GatedFileCalls gate(GatedFileCalls::Gated::fileFlushes);
        {
            platform::foundation::ScopedFileCalls scope(gate);
            ASSERT_TRUE(cache.save("first", "flag"));
            ASSERT_TRUE(gate.waitUntilEntered());
            ASSERT_TRUE(cache.save("second", "flag"));
            ASSERT_TRUE(cache.save("third", "flag"));
            ASSERT_TRUE(cache.save("other", "another flag"));
            EXPECT_EQ(cache.load("flag"), "third");
            EXPECT_EQ(cache.load("another flag"), "other");
            EXPECT_FALSE(fs::exists(cache.fileFor("flag"))) << "still being written";
            gate.open();
            cache.waitUntilWritten();
        }
        FileCacheProvider reader(folder, cryptor);
        EXPECT_EQ(reader.load("flag"), "third");
        EXPECT_EQ(reader.load("another flag"), "other");
    }
}

// A save from another thread, a remove and a clear return once done, after the saves handed over before
// them: a removed or cleared entry does not come back.
TEST_F(FileCacheProviderTest, OtherThreadsSavesRemovesAndClearsWaitForTheWritesBeforeThem) {
    FileCacheProvider cache(root / "cache");
    bool saved = false;
    bool onDisk = false;
    std::thread([&] {
        saved = cache.save("from a worker", "worker");
        onDisk = fs::exists(cache.fileFor("worker"));
    }).join();
    EXPECT_TRUE(saved);
    EXPECT_TRUE(onDisk);

    const std::vector<std::pair<std::string, std::function<void()>>> ends{
        {"remove", [&] { EXPECT_TRUE(cache.remove("flag")); }}, {"clear", [&] { cache.clear(); }}};
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(cache.save("old", "flag"));
        cache.waitUntilWritten();
        ASSERT_TRUE(cache.save("new", "flag"));
        end();
        EXPECT_EQ(cache.load("flag"), std::nullopt);
        EXPECT_FALSE(fs::exists(cache.fileFor("flag")));
        cache.waitUntilWritten();
        EXPECT_EQ(FileCacheProvider(root / "cache").load("flag"), std::nullopt);
    }
    EXPECT_FALSE(cache.remove("flag"));
}

// A cryptor that seals piece by piece, as the host's does, over a key that the test and its child process
// share.
FileCacheProvider::Cryptor sharedKeyCryptor() {
    CountingCryptor shared;
    shared.key = std::string(32, 'k');
    return shared.piecewise();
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

// A provider its owner never destroys still writes what the main thread handed over before the process
// exits, whichever thread ends it: the main one, a worker of ours, or one that never ran code of ours.
TEST_F(FileCacheProviderTest, WhatTheMainThreadHandedOverIsWrittenBeforeTheProcessExits) {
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
                for (int index = 0; index < 8; ++index) kept->save(largeEntry(index), "entry " + std::to_string(index));
                kept->save("last", "flag");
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

// With every flush of the entry's file failing, a write fails: it is logged with its reason and leaves the
// entry as the disk holds it, for this provider's loads too. A save from the main thread, handed over, is
// answered by the next answer on its road (the next save of the key, or waitUntilWritten), once; a save
// from another thread answers for itself.
TEST_F(FileCacheProviderTest, AWriteThatFailsIsLoggedAndTheNextAnswerOnItsRoadSaysSo) {
    using platform::foundation::testing::FailingFileCalls;
    const auto folder = root / "cache";
    FileCacheProvider cache(folder);
    ASSERT_TRUE(cache.save("old", "flag"));
    ASSERT_TRUE(cache.waitUntilWritten());
    const auto fileName = cache.fileFor("flag").filename().string();
    quorvanesdk::QVSDKLogger::shared("FileCacheProvider")->clear();
    const auto saveFromAnotherThread = [&cache](const std::string& data, const std::string& key) {
        bool saved = false;
        std::thread([&] { saved = cache.save(data, key); }).join();
        return saved;
    };
    {
        FailingFileCalls failing("flush", fileName);
        platform::foundation::ScopedFileCalls scope(failing);

        EXPECT_TRUE(cache.save("new", "flag")) << "handed over";
        // Writes run in order: once another key's save from another thread is done, so is the failed one.
        EXPECT_TRUE(saveFromAnotherThread("other", "other key"));
        EXPECT_EQ(cache.load("flag"), "old");
        EXPECT_EQ(FileCacheProvider(folder).load("flag"), "old");
        const auto lines = cacheLogLines();
        ASSERT_EQ(lines.size(), 1u);
        const std::string logged = "The cache entry " + fileName + " could not be written: ";
        EXPECT_TRUE(lines[0].starts_with(logged) && lines[0].size() > logged.size()) << lines[0];

        EXPECT_FALSE(cache.save("newer", "flag")) << "the next save of the key answers the failure";
        EXPECT_FALSE(cache.waitUntilWritten()) << "the newer one failed too";
        EXPECT_TRUE(cache.waitUntilWritten()) << "each failure is answered once";

        EXPECT_FALSE(saveFromAnotherThread("newest", "flag"));
        EXPECT_TRUE(cache.waitUntilWritten());
        EXPECT_EQ(cacheLogLines().size(), 3u);
        EXPECT_EQ(cache.load("flag"), "old");
    }
    EXPECT_TRUE(cache.save("at last", "flag"));
    EXPECT_TRUE(cache.waitUntilWritten());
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
        ASSERT_TRUE(cache.save("first", "flag"));
        ASSERT_TRUE(gate.waitUntilEntered());
        pending = cache.revision("flag");
        gate.open();
        ASSERT_TRUE(cache.waitUntilWritten());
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
             std::thread([&] { EXPECT_FALSE(cache.save("lost", "flag")); }).join();
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(cache.save("mine", "flag"));
        ASSERT_TRUE(cache.waitUntilWritten());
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

TEST_F(FileCacheProviderTest, ASaveCutShortLeavesNoTemporaryOnceTheCacheIsMadeAgain) {
    const auto folder = root / "cache";
    {
        FileCacheProvider cache(folder);
        ASSERT_TRUE(cache.save("kept", "kept"));
        ASSERT_TRUE(cache.save("old", "large"));
        cache.waitUntilWritten();
        platform::foundation::testing::CutShortFileCalls cut(cache.fileFor("large").filename().string());
        platform::foundation::ScopedFileCalls scope(cut);
        ASSERT_TRUE(cache.save(std::string(262'144, 'x'), "large"));
        cache.waitUntilWritten();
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

// An entry sealed as it is written, whole or from pieces, from the main thread or another, is the box a
// whole seal under the cache's key and the file's name makes: nonce, ciphertext, tag, opened by that seal's
// reader; an entry written whole by earlier versions still loads.
TEST_F(FileCacheProviderTest, AnEntrySealedAsItIsWrittenIsTheBoxOfAWholeSeal) {
    using platform::security::AESGCM;
    const auto folder = root / "cache";
    FileCacheProvider cache(folder);
    const auto data = patterned(3 * AESGCM::kSealPieceSize + 12'345);
    const auto pieces = cut(data, {0, 1, 17, AESGCM::kSealPieceSize + 3, AESGCM::kSealPieceSize + 3, 150'000});
    const std::string_view whole[] = {data};
    const auto fromAnotherThread = [&cache](std::span<const std::string_view> parts, const std::string& key) {
        bool saved = false;
        std::thread([&] { saved = cache.savePieces(parts, key); }).join();
        return saved;
    };
    struct Case {
        const char* what;
        std::function<bool()> save;
    };
    const Case cases[] = {
        {"whole from the main thread", [&] { return cache.save(data, "entry"); }},
        {"pieces from the main thread", [&] { return cache.savePieces(pieces, "entry"); }},
        {"whole from another thread", [&] { return fromAnotherThread(whole, "entry"); }},
        {"pieces from another thread", [&] { return fromAnotherThread(pieces, "entry"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cache.remove("entry");
        ASSERT_TRUE(c.save());
        ASSERT_TRUE(cache.waitUntilWritten());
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

// With a cryptor that seals piece by piece, an entry is sealed on the writer as it is written, whole or
// from pieces, from the main thread or another: the sealing is begun before the save returns and runs
// once on another thread; from another thread it is handed the caller's pieces as they are, after the
// file name. The file is the marker and the box a whole seal of the name and the data makes, which the
// cryptor's decrypt opens; a cache whose cryptor seals whole reads it, and the piecewise one reads that
// cache's entries.
TEST_F(FileCacheProviderTest, APiecewiseCryptorSealsOnTheWriterStraightIntoTheFile) {
    using platform::security::AESGCM;
    const auto folder = root / "cache";
    CountingCryptor counting;
    FileCacheProvider cache(folder, counting.piecewise());
    const auto data = patterned(3 * AESGCM::kSealPieceSize + 12'345);
    const auto pieces = cut(data, {17, AESGCM::kSealPieceSize + 3, 150'000});
    const std::string_view whole[] = {data};
    struct Case {
        const char* what;
        std::span<const std::string_view> pieces;
        bool fromTheMainThread;
    };
    const Case cases[] = {
        {"whole from the main thread", whole, true},
        {"pieces from the main thread", pieces, true},
        {"whole from another thread", whole, false},
        {"pieces from another thread", pieces, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cache.remove("entry");
        const int begun = counting.sealingsBegun();
        std::thread::id caller = std::this_thread::get_id();
        bool saved = false;
        if (c.fromTheMainThread) {
            saved = cache.savePieces(c.pieces, "entry");
            EXPECT_EQ(counting.sealingsBegun(), begun + 1) << "begun before the save returned";
        } else {
            std::thread([&] {
                caller = std::this_thread::get_id();
                saved = cache.savePieces(c.pieces, "entry");
            }).join();
        }
        ASSERT_TRUE(saved);
        ASSERT_TRUE(cache.waitUntilWritten());
        const auto name = cache.fileFor("entry").filename().string();
        {
            std::lock_guard lock(counting.sealings->mutex);
            EXPECT_EQ(counting.sealings->begun, begun + 1);
            ASSERT_EQ(counting.sealings->threads.size(), static_cast<std::size_t>(begun + 1));
            EXPECT_NE(counting.sealings->threads.back(), caller);
            EXPECT_EQ(counting.sealings->firstPiece, name);
            if (!c.fromTheMainThread) {
                const auto& handed = counting.sealings->restPieces;
                ASSERT_EQ(handed.size(), c.pieces.size());
                for (std::size_t i = 0; i < c.pieces.size(); ++i) {
                    EXPECT_EQ(static_cast<const void*>(handed[i].data()), static_cast<const void*>(c.pieces[i].data()))
                        << "piece " << i;
                    EXPECT_EQ(handed[i].size(), c.pieces[i].size()) << "piece " << i;
                }
            }
        }
        const auto contents = readFile(cache.fileFor("entry"));
        ASSERT_TRUE(contents.starts_with("FCPC1:"));
        const auto box = std::string_view(contents).substr(6);
        EXPECT_EQ(box.size(), AESGCM::kNonceSize + name.size() + data.size() + AESGCM::kTagSize);
        EXPECT_TRUE(counting.cryptor().decrypt(box) == name + data);
        EXPECT_TRUE(FileCacheProvider(folder, counting.cryptor()).load("entry") == data);
    }
    EXPECT_EQ(*counting.encrypted, 0);

    ASSERT_TRUE(FileCacheProvider(folder, counting.cryptor()).save(data, "sealed whole"));
    EXPECT_EQ(*counting.encrypted, 1);
    EXPECT_TRUE(FileCacheProvider(folder, counting.piecewise()).load("sealed whole") == data);
}

// Pieces saved from the main thread are copied before the save returns: the caller's buffers may change
// at once, and the load meanwhile, the file, and another provider's load all give the pieces joined. With
// a cryptor that seals whole, the cryptor gets them as they are.
TEST_F(FileCacheProviderTest, PiecesSavedFromTheMainThreadAreCopiedBeforeTheSaveReturns) {
    CountingCryptor counting;
    const std::pair<const char*, std::optional<FileCacheProvider::Cryptor>> cases[] = {
        {"own key", std::nullopt}, {"cryptor", counting.cryptor()}, {"piecewise cryptor", counting.piecewise()}};
    for (const auto& [name, cryptor] : cases) {
        SCOPED_TRACE(name);
        const auto folder = root / name;
        FileCacheProvider cache(folder, cryptor);
        auto buffer = patterned(200'000);
        const auto expected = buffer;
        // The cache's own key is made, and written to the key store, before the writer is held.
        ASSERT_TRUE(cache.save("first", "blocker"));
        ASSERT_TRUE(cache.waitUntilWritten());
        GatedFileCalls gate(GatedFileCalls::Gated::fileFlushes);
        {
            platform::foundation::ScopedFileCalls scope(gate);
            ASSERT_TRUE(cache.save("before", "blocker"));
            ASSERT_TRUE(gate.waitUntilEntered());
            ASSERT_TRUE(cache.savePieces(cut(buffer, {10, 100'000}), "pieces"));
            buffer.assign(buffer.size(), 'x');
            EXPECT_TRUE(cache.load("pieces") == expected);
            gate.open();
            ASSERT_TRUE(cache.waitUntilWritten());
        }
        EXPECT_TRUE(cache.load("pieces") == expected);
        EXPECT_TRUE(FileCacheProvider(folder, cryptor).load("pieces") == expected);
    }
}

// A disk that fills up in the middle of an entry's write leaves the old entry whole and no temporary,
// however the entry was saved; the failure is logged and answered as any failed write is.
TEST_F(FileCacheProviderTest, ADiskThatFillsUpInTheMiddleOfAWriteLeavesTheOldEntry) {
    using platform::foundation::testing::FullDiskFileCalls;
    const auto large = patterned(600'000);
    const auto pieces = cut(large, {250'000});
    struct Case {
        const char* what;
        std::optional<FileCacheProvider::Cryptor> cryptor;
        bool fromTheMainThread;
    };
    const Case cases[] = {
        {"own key, another thread", std::nullopt, false},
        {"own key, the main thread", std::nullopt, true},
        {"cryptor, another thread", CountingCryptor{}.cryptor(), false},
        {"piecewise cryptor, another thread", CountingCryptor{}.piecewise(), false},
        {"piecewise cryptor, the main thread", CountingCryptor{}.piecewise(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto folder = root / c.what;
        FileCacheProvider cache(folder, c.cryptor);
        ASSERT_TRUE(cache.save("old", "entry"));
        ASSERT_TRUE(cache.waitUntilWritten());
        quorvanesdk::QVSDKLogger::shared("FileCacheProvider")->clear();
        {
            FullDiskFileCalls full(300'000, cache.fileFor("entry").filename().string());
            platform::foundation::ScopedFileCalls scope(full);
            if (c.fromTheMainThread) {
                EXPECT_TRUE(cache.savePieces(pieces, "entry")) << "handed over";
                EXPECT_FALSE(cache.waitUntilWritten());
            } else {
                bool saved = true;
                std::thread([&] { saved = cache.savePieces(pieces, "entry"); }).join();
                EXPECT_FALSE(saved);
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
