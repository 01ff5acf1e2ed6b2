#include "Outside/QuorvaneSDK/KeyValueEncryptedFileStore.h"

#include "Platform/Foundation/FileReplacement.h"
#include "Platform/Foundation/Tests/FileCallsDoubles.h"
#include "Platform/Security/AESGCM.h"
#include "Platform/Security/KeyStore.h"
#include "Platform/Security/PrivateFile.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace outside::quorvanesdk {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::stringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

// Each file of a store's values folder and its bytes.
std::map<fs::path, std::string> valueFiles(const KeyValueEncryptedFileStore& store) {
    std::map<fs::path, std::string> files;
    for (const auto& file : fs::directory_iterator(store.storeFile().string() + ".d")) files[file.path()] = readFile(file.path());
    return files;
}

class KeyValueEncryptedFileStoreTest : public ::testing::Test {
protected:
    testsupport::TemporaryDataRoot dataRoot{"KVStoreTest."};
    const fs::path root = dataRoot.path();
};

TEST_F(KeyValueEncryptedFileStoreTest, KeepsValuesEncryptedInOnePrivateFile) {
    auto store = KeyValueEncryptedFileStore::shared("o11y.sessions");
    ASSERT_TRUE(store);
    EXPECT_EQ(store, KeyValueEncryptedFileStore::shared("o11y.sessions"));
    EXPECT_TRUE(store->isEmpty());
    EXPECT_EQ(store->allKeys(), std::vector<std::string>{});

    EXPECT_TRUE(store->saveValue("very-secret-value", "session-key"));
    EXPECT_TRUE(store->saveValue("2", "another"));
    EXPECT_TRUE(store->saveValue("replaced", "another"));
    EXPECT_FALSE(store->isEmpty());
    EXPECT_EQ(store->readValue("session-key"), "very-secret-value");
    EXPECT_EQ(store->readValue("another"), "replaced");
    EXPECT_EQ(store->readValue("missing"), std::nullopt);
    EXPECT_EQ(store->allKeys(), (std::vector<std::string>{"another", "session-key"}));

    const auto file = store->storeFile();
    EXPECT_EQ(file.parent_path(), root / "QuorvaneSDK" / "KeyValueStores");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto bytes = readFile(file);
    EXPECT_EQ(bytes.find("very-secret-value"), std::string::npos);
    EXPECT_EQ(bytes.find("session-key"), std::string::npos);

    EXPECT_TRUE(store->removeValue("session-key"));
    EXPECT_FALSE(store->removeValue("session-key"));
    EXPECT_EQ(store->allKeys(), std::vector<std::string>{"another"});
}

TEST_F(KeyValueEncryptedFileStoreTest, NamesNeverLeaveTheStoresFolderAndStoresAreSeparate) {
    EXPECT_FALSE(KeyValueEncryptedFileStore::shared(""));
    auto escaping = KeyValueEncryptedFileStore::shared("../../outside");
    auto slashed = KeyValueEncryptedFileStore::shared("a/b");
    ASSERT_TRUE(escaping && slashed);
    EXPECT_TRUE(escaping->saveValue("x", "k"));
    EXPECT_TRUE(slashed->saveValue("y", "k"));
    const auto folder = root / "QuorvaneSDK" / "KeyValueStores";
    for (const auto& store : {escaping, slashed}) EXPECT_EQ(store->storeFile().parent_path(), folder);
    EXPECT_EQ(escaping->readValue("k"), "x");
    EXPECT_EQ(slashed->readValue("k"), "y");
}

// An index that does not open is damaged, whatever the damage, and so is one lost beside its values:
// nothing reads, nothing is written (no new key, no new index), and the values stay as they are (the index
// or the key they were sealed with may still come back) until removeAll().
TEST_F(KeyValueEncryptedFileStoreTest, AnIndexThatDoesNotOpenRefusesChangesAndKeepsItsValuesUntilRemoveAll) {
    // The index's bytes after the damage; nothing: the index is gone.
    const std::vector<std::pair<std::string, std::function<std::optional<std::string>(std::string)>>> damages{
        {"altered",
         [](std::string bytes) {
             bytes[bytes.size() / 2] ^= 0x01;
             return bytes;
         }},
        {"emptied", [](const std::string&) { return std::string(); }},
        {"lost", [](const std::string&) { return std::nullopt; }},
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        auto store = KeyValueEncryptedFileStore::shared("damaged " + name);
        ASSERT_TRUE(store->saveValue("v", "k"));
        const auto values = valueFiles(*store);
        const auto bytes = damage(readFile(store->storeFile()));
        if (bytes) {
            std::ofstream(store->storeFile(), std::ios::binary | std::ios::trunc) << *bytes;
        } else {
            fs::remove(store->storeFile());
        }
        const auto keyStore = readFile(platform::security::KeyStore::standardPath());

        EXPECT_EQ(store->readValue("k"), std::nullopt);
        EXPECT_EQ(store->allKeys(), std::nullopt);
        EXPECT_TRUE(store->isEmpty());
        EXPECT_FALSE(store->saveValue("w", "k2"));
        EXPECT_FALSE(store->removeValue("k"));
        EXPECT_EQ(fs::exists(store->storeFile()), bytes.has_value());
        if (bytes) {
            EXPECT_EQ(readFile(store->storeFile()), *bytes);
        }
        EXPECT_EQ(valueFiles(*store), values);
        EXPECT_EQ(readFile(platform::security::KeyStore::standardPath()), keyStore);

        store->removeAll();
        EXPECT_TRUE(store->saveValue("w", "k2"));
        EXPECT_EQ(store->allKeys(), std::vector<std::string>{"k2"});
    }
}

TEST_F(KeyValueEncryptedFileStoreTest, ASaveWritesOnlyItsValuesFile) {
    auto store = KeyValueEncryptedFileStore::shared("many");
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(store->saveValue("value " + std::to_string(i), "key " + std::to_string(i)));
    const auto index = readFile(store->storeFile());
    auto before = valueFiles(*store);
    ASSERT_EQ(before.size(), 20u);

    ASSERT_TRUE(store->saveValue("changed", "key 7"));
    auto after = valueFiles(*store);
    EXPECT_EQ(readFile(store->storeFile()), index);
    ASSERT_EQ(after.size(), 20u);
    int changed = 0;
    for (const auto& [file, bytes] : after) changed += before.at(file) != bytes;
    EXPECT_EQ(changed, 1);
    for (const auto& [file, bytes] : after) {
        EXPECT_EQ(bytes.find("changed"), std::string::npos);
        EXPECT_EQ(file.filename().string().find("key"), std::string::npos);
    }
    EXPECT_EQ(store->readValue("key 7"), "changed");
    EXPECT_EQ(store->readValue("key 8"), "value 8");
}

// What a crash can leave in the values folder: the temporary file of a write that was not renamed yet,
// or a file under another key's name. Neither shows; the old value does.
TEST_F(KeyValueEncryptedFileStoreTest, StrayOrMisplacedValueFilesAreNotValues) {
    auto store = KeyValueEncryptedFileStore::shared("crashed");
    ASSERT_TRUE(store->saveValue("new", "k"));
    const auto newBytes = valueFiles(*store).begin()->second;
    ASSERT_TRUE(store->saveValue("old", "k"));
    ASSERT_TRUE(store->saveValue("other", "k2"));
    const auto folder = fs::path(store->storeFile().string() + ".d");
    std::ofstream(folder / "pending.tmp", std::ios::binary) << newBytes;
    EXPECT_EQ(store->readValue("k"), "old");
    EXPECT_EQ(store->allKeys(), (std::vector<std::string>{"k", "k2"}));

    std::set<fs::path> names;
    for (const auto& [file, bytes] : valueFiles(*store)) {
        if (file.filename() != "pending.tmp") names.insert(file);
    }
    ASSERT_EQ(names.size(), 2u);
    const auto first = *names.begin();
    const auto second = *names.rbegin();
    fs::copy_file(second, first, fs::copy_options::overwrite_existing);
    EXPECT_EQ(store->allKeys()->size(), 1u);
    EXPECT_TRUE(store->readValue("k") == std::nullopt || store->readValue("k2") == std::nullopt);
}

// A removal that a later start must not undo is durable once it returns. removeValue flushes the values'
// folder. removeAll moves the values' folder away, all values at once, and flushes the stores' folder
// before it deletes the index, which it flushes again: no power loss leaves values without their index
// (a damaged store) nor brings the values back.
TEST_F(KeyValueEncryptedFileStoreTest, RemovalsAreDurableAndRemoveAllTakesTheValuesBeforeTheIndex) {
    auto store = KeyValueEncryptedFileStore::shared("removed");
    ASSERT_TRUE(store->saveValue("1", "a"));
    ASSERT_TRUE(store->saveValue("2", "b"));
    const fs::path values = store->storeFile().string() + ".d";
    platform::foundation::testing::RecordingFileCalls calls;
    {
        platform::foundation::ScopedFileCalls scope(calls);
        ASSERT_TRUE(store->removeValue("a"));
        store->removeAll();
    }
    const auto storesFolder = store->storeFile().parent_path();
    std::vector<std::pair<std::string, fs::path>> seen;
    for (const auto& call : calls.calls()) {
        const bool stores = call.path.string().starts_with(storesFolder.string());
        if (stores && (call.name == "rename" || call.name == "flush folder")) seen.emplace_back(call.name, call.path);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, fs::path>>{{"flush folder", values},
                                                                   {"rename", values},
                                                                   {"flush folder", storesFolder},
                                                                   {"flush folder", storesFolder}}));
    EXPECT_FALSE(fs::exists(store->storeFile()));
    EXPECT_FALSE(fs::exists(values));
    EXPECT_FALSE(fs::exists(values.string() + ".removed"));
    EXPECT_TRUE(store->isEmpty());
    ASSERT_TRUE(store->saveValue("3", "c"));
    EXPECT_EQ(store->allKeys(), std::vector<std::string>{"c"});
}

TEST_F(KeyValueEncryptedFileStoreTest, AStoreWrittenAsOneFileIsReadAndMovedToOneFilePerValue) {
    using platform::security::AESGCM;
    auto store = KeyValueEncryptedFileStore::shared("single");
    const auto key = AESGCM::makeKey();
    platform::security::KeyStore::standard().setItem(key, "com.quorvane.sdk.keyvaluestore", "single");
    platform::security::writePrivateFileAtomically(store->storeFile(),
                                                   AESGCM::seal(R"({"a":"1","b":"two"})", key, "single"));

    EXPECT_EQ(store->readValue("b"), "two");
    EXPECT_EQ(store->allKeys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(AESGCM::open(readFile(store->storeFile()), key, "single"), "{}");
    EXPECT_EQ(valueFiles(*store).size(), 2u);
    EXPECT_TRUE(store->saveValue("3", "c"));
    EXPECT_TRUE(store->removeValue("a"));
    EXPECT_EQ(store->allKeys(), (std::vector<std::string>{"b", "c"}));
}

// The files a store's values are in, and their bytes: the temporaries of held-back writes left out.
std::map<fs::path, std::string> placedValueFiles(const KeyValueEncryptedFileStore& store) {
    auto files = valueFiles(store);
    std::erase_if(files, [](const auto& file) {
        return platform::foundation::isReplacementTemporaryName(file.first.filename().string());
    });
    return files;
}

std::size_t temporariesOf(const KeyValueEncryptedFileStore& store) {
    return valueFiles(store).size() - placedValueFiles(store).size();
}

std::size_t openDescriptors() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Writes after deferDurability are read back at once, removals drop them, and a later write to a key
// replaces the one held for it; the disk keeps the old values until makeDurable puts the new ones in place.
TEST_F(KeyValueEncryptedFileStoreTest, DeferredWritesReadBackAtOnceAndReachTheDiskWithMakeDurable) {
    auto store = KeyValueEncryptedFileStore::shared("deferred");
    ASSERT_TRUE(store->saveValue("kept", "old"));
    ASSERT_TRUE(store->saveValue("before", "changed"));
    ASSERT_TRUE(store->saveValue("x", "gone"));
    const auto before = placedValueFiles(*store);

    store->deferDurability();
    ASSERT_TRUE(store->saveValue("a", "first"));
    ASSERT_TRUE(store->saveValue("after 1", "changed"));
    ASSERT_TRUE(store->saveValue("after 2", "changed"));
    ASSERT_TRUE(store->saveValue("t", "passing"));
    EXPECT_TRUE(store->removeValue("passing"));
    EXPECT_FALSE(store->removeValue("passing"));
    EXPECT_TRUE(store->removeValue("gone"));
    EXPECT_EQ(store->readValue("first"), "a");
    EXPECT_EQ(store->readValue("changed"), "after 2");
    EXPECT_EQ(store->readValue("old"), "kept");
    EXPECT_EQ(store->readValue("passing"), std::nullopt);
    EXPECT_EQ(store->readValue("gone"), std::nullopt);
    EXPECT_EQ(store->allKeys(), (std::vector<std::string>{"changed", "first", "old"}));
    EXPECT_FALSE(store->isEmpty());
    const auto held = placedValueFiles(*store);
    EXPECT_EQ(held.size(), 2u) << "the old values but the removed one";
    for (const auto& [file, bytes] : held) EXPECT_EQ(before.at(file), bytes);
    EXPECT_EQ(temporariesOf(*store), 2u);

    EXPECT_TRUE(store->makeDurable());
    EXPECT_EQ(placedValueFiles(*store).size(), 3u);
    EXPECT_EQ(temporariesOf(*store), 0u);
    EXPECT_EQ(store->readValue("changed"), "after 2");
    EXPECT_EQ(store->allKeys(), (std::vector<std::string>{"changed", "first", "old"}));

    // A long run holds only so many files open at once, and loses none of its values.
    const auto open = openDescriptors();
    store->deferDurability();
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(store->saveValue(std::to_string(i), "key " + std::to_string(i)));
    EXPECT_LE(openDescriptors(), open + 130);
    EXPECT_EQ(store->readValue("key 0"), "0");
    EXPECT_EQ(store->allKeys()->size(), 303u);
    EXPECT_TRUE(store->makeDurable());
    EXPECT_EQ(placedValueFiles(*store).size(), 303u);
    EXPECT_EQ(temporariesOf(*store), 0u);

    // removeAll drops what is held back.
    store->deferDurability();
    ASSERT_TRUE(store->saveValue("late", "late"));
    store->removeAll();
    EXPECT_TRUE(store->isEmpty());
    EXPECT_TRUE(store->makeDurable());
    EXPECT_TRUE(store->isEmpty());
    EXPECT_FALSE(fs::exists(store->storeFile().string() + ".d"));
}

// A deferred run of a new store: the store's key goes to the key store durably at once (a power loss that
// left the key store empty would take every other key with it), and so does its index (a power loss that
// kept values without it would leave a damaged store); the values are held back, and makeDurable flushes
// each before its rename and their folder once, after.
TEST_F(KeyValueEncryptedFileStoreTest, ADeferredRunFlushesEveryFileBeforeItsRenameAndEachFolderOnceAfter) {
    auto store = KeyValueEncryptedFileStore::shared("deferred run");
    platform::foundation::testing::RecordingFileCalls calls;
    platform::foundation::ScopedFileCalls scope(calls);
    store->deferDurability();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(store->saveValue("v", "k" + std::to_string(i)));
    const std::vector<std::string> durable{"flush temporary", "rename", "flush folder"};
    EXPECT_EQ(calls.callsFor(platform::security::KeyStore::standardPath()), durable);
    // No value reaches the disk before makeDurable.
    const fs::path valuesFolder = store->storeFile().string() + ".d";
    for (const auto& call : calls.calls()) {
        const bool written = call.name == "flush" || call.name == "rename";
        EXPECT_FALSE(written && call.path.parent_path() == valuesFolder) << call.path;
    }
    EXPECT_EQ(calls.foldersNotFlushedIntoTheirParents(), std::vector<fs::path>{});

    EXPECT_TRUE(store->makeDurable());
    const auto placed = placedValueFiles(*store);
    ASSERT_EQ(placed.size(), 5u);
    // The stores' folder is flushed once after the index's rename, and once when the values' folder is
    // made in it.
    EXPECT_EQ(calls.callsFor(store->storeFile()),
              (std::vector<std::string>{"flush temporary", "rename", "flush folder", "flush folder"}));
    for (const auto& [file, bytes] : placed) EXPECT_EQ(calls.callsFor(file), durable) << file;
    EXPECT_EQ(store->allKeys()->size(), 5u);
}

// A deferred run that a failing disk or a crash cuts short before its values are on disk leaves the old
// values readable, and no file holding less than a whole value in their place.
TEST_F(KeyValueEncryptedFileStoreTest, ADeferredRunCutShortLeavesTheOldValues) {
    using platform::foundation::testing::CutShortFileCalls;
    using platform::foundation::testing::FailingFileCalls;
    using platform::foundation::testing::WriteCutShort;
    struct Case {
        std::string name;
        std::function<std::unique_ptr<platform::foundation::FileCalls>()> calls;
        bool crashes;
    };
    const std::vector<Case> cases{
        {"a flush fails", [] { return std::make_unique<FailingFileCalls>("flush"); }, false},
        {"a crash while flushing", [] { return std::make_unique<CutShortFileCalls>(""); }, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto store = KeyValueEncryptedFileStore::shared("cut short " + testCase.name);
        ASSERT_TRUE(store->saveValue("old 1", "k1"));
        ASSERT_TRUE(store->saveValue("old 2", "k2"));
        const auto before = placedValueFiles(*store);
        store->deferDurability();
        ASSERT_TRUE(store->saveValue("new 1", "k1"));
        ASSERT_TRUE(store->saveValue("new 3", "k3"));
        {
            const auto calls = testCase.calls();
            platform::foundation::ScopedFileCalls scope(*calls);
            if (testCase.crashes) {
                EXPECT_THROW(store->makeDurable(), WriteCutShort);
            } else {
                EXPECT_FALSE(store->makeDurable());
            }
        }
        EXPECT_EQ(store->readValue("k1"), "old 1");
        EXPECT_EQ(store->readValue("k2"), "old 2");
        EXPECT_EQ(store->readValue("k3"), std::nullopt);
        EXPECT_EQ(placedValueFiles(*store), before);
        EXPECT_EQ(platform::foundation::removeLeftoverTemporaries(store->storeFile().string() + ".d"),
                  testCase.crashes ? 2u : 0u);
    }
}

// What a process killed in the middle of a write leaves: temporary files beside the index and among the
// values. The store's first use in the next process removes them and nothing else.
TEST_F(KeyValueEncryptedFileStoreTest, TemporariesOfInterruptedWritesAreRemovedWhenTheStoreIsFirstUsed) {
    const auto folder = root / "QuorvaneSDK" / "KeyValueStores";
    const std::vector<fs::path> leftovers{folder / ".leftovers.kvs.tmp-Ab12Cd",
                                          folder / "leftovers.kvs.d" / ("." + std::string(64, 'a') + ".tmp-Xy34Zw")};
    const std::vector<fs::path> foreign{folder / "notes.txt", folder / "leftovers.kvs.d" / "notes.txt"};
    fs::create_directories(folder / "leftovers.kvs.d");
    for (const auto& file : leftovers) std::ofstream(file) << "cut short";
    for (const auto& file : foreign) std::ofstream(file) << "kept";

    auto store = KeyValueEncryptedFileStore::shared("leftovers");
    for (const auto& file : leftovers) EXPECT_FALSE(fs::exists(file)) << file;
    for (const auto& file : foreign) EXPECT_TRUE(fs::exists(file)) << file;
}

// A read keeps the store's key in memory; a change to the index or the key store made by someone else
// after it (here the test) must still be seen by the next call, as it would without the kept key.
TEST_F(KeyValueEncryptedFileStoreTest, ChangesByAnotherWriterAfterAReadAreSeen) {
    using platform::security::AESGCM;
    using platform::security::KeyStore;
    constexpr const char* kService = "com.quorvane.sdk.keyvaluestore";
    const std::vector<std::pair<std::string, std::function<void(const KeyValueEncryptedFileStore&)>>> changes = {
        {"index and key replaced",
         [&](const KeyValueEncryptedFileStore& store) {
             const auto key = AESGCM::makeKey();
             KeyStore::standard().setItem(key, kService, store.storeName());
             platform::security::writePrivateFileAtomically(store.storeFile(), AESGCM::seal("{}", key, store.storeName()));
         }},
        {"key removed", [&](const KeyValueEncryptedFileStore& store) {
             KeyStore::standard().removeItem(kService, store.storeName());
         }},
        {"index removed", [&](const KeyValueEncryptedFileStore& store) { fs::remove(store.storeFile()); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        auto store = KeyValueEncryptedFileStore::shared("kept " + name);
        ASSERT_TRUE(store->saveValue("v", "k"));
        ASSERT_EQ(store->readValue("k"), "v");
        change(*store);
        EXPECT_EQ(store->readValue("k"), std::nullopt);
        EXPECT_EQ(store->allKeys().value_or(std::vector<std::string>{}), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace outside::quorvanesdk
