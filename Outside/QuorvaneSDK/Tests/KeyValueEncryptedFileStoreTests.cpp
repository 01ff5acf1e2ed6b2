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
#include <map>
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

TEST_F(KeyValueEncryptedFileStoreTest, AlteredFileReadsEmptyRefusesChangesUntilRemoveAll) {
    auto store = KeyValueEncryptedFileStore::shared("damaged");
    ASSERT_TRUE(store->saveValue("v", "k"));
    auto bytes = readFile(store->storeFile());
    bytes[bytes.size() / 2] ^= 0x01;
    std::ofstream(store->storeFile(), std::ios::binary | std::ios::trunc) << bytes;

    EXPECT_EQ(store->readValue("k"), std::nullopt);
    EXPECT_EQ(store->allKeys(), std::nullopt);
    EXPECT_TRUE(store->isEmpty());
    EXPECT_FALSE(store->saveValue("w", "k2"));
    EXPECT_EQ(readFile(store->storeFile()), bytes);

    store->removeAll();
    EXPECT_TRUE(store->saveValue("w", "k2"));
    EXPECT_EQ(store->allKeys(), std::vector<std::string>{"k2"});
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

// removeAll deletes the index first; a new store's deferred index that a system crash cut short is left
// empty. Either way the store is empty and the next save starts it afresh.
TEST_F(KeyValueEncryptedFileStoreTest, RemoveAllCutShortLeavesAnEmptyStoreAndTheNextSaveStartsClean) {
    const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> cuts{
        {"removed", [](const fs::path& index) { fs::remove(index); }},
        {"emptied", [](const fs::path& index) { std::ofstream(index, std::ios::binary | std::ios::trunc).flush(); }},
    };
    for (const auto& [name, cut] : cuts) {
        SCOPED_TRACE(name);
        auto store = KeyValueEncryptedFileStore::shared("cut" + name);
        ASSERT_TRUE(store->saveValue("1", "a"));
        ASSERT_TRUE(store->saveValue("2", "b"));
        cut(store->storeFile());

        EXPECT_TRUE(store->isEmpty());
        EXPECT_EQ(store->readValue("a"), std::nullopt);
        EXPECT_EQ(store->allKeys(), std::vector<std::string>{});
        ASSERT_TRUE(store->saveValue("3", "c"));
        EXPECT_EQ(store->allKeys(), std::vector<std::string>{"c"});
        EXPECT_EQ(valueFiles(*store).size(), 1u);

        store->removeAll();
        EXPECT_FALSE(fs::exists(store->storeFile()));
        EXPECT_FALSE(fs::exists(store->storeFile().string() + ".d"));
        EXPECT_TRUE(store->isEmpty());
    }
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

// Saves after deferDurability read back at once. A value whose file a system crash left empty before
// the flush reads as no value while the others keep theirs, and a value removed before the flush does
// not make the flush fail.
TEST_F(KeyValueEncryptedFileStoreTest, DeferredSavesReadBackAndATornOneReadsAsNoValue) {
    auto store = KeyValueEncryptedFileStore::shared("deferred");
    ASSERT_TRUE(store->saveValue("kept", "old"));
    store->deferDurability();
    ASSERT_TRUE(store->saveValue("a", "first"));
    const auto beforeSecond = valueFiles(*store);
    ASSERT_TRUE(store->saveValue("b", "second"));
    for (const auto& [file, bytes] : valueFiles(*store)) {
        if (!beforeSecond.contains(file)) std::ofstream(file, std::ios::binary | std::ios::trunc).flush();
    }
    ASSERT_TRUE(store->saveValue("c", "third"));
    EXPECT_EQ(store->readValue("first"), "a");
    EXPECT_EQ(store->readValue("second"), std::nullopt);
    EXPECT_EQ(store->readValue("old"), "kept");
    EXPECT_EQ(store->readValue("third"), "c");
    EXPECT_TRUE(store->removeValue("first"));
    EXPECT_TRUE(store->makeDurable());
    EXPECT_EQ(store->allKeys(), (std::vector<std::string>{"old", "third"}));
}

// The key goes to the key store durably also while the store defers its own flushes: the key store is
// replaced whole, and a power loss that left it empty would take every other key with it.
TEST_F(KeyValueEncryptedFileStoreTest, ANewStoresKeyIsOnDiskBeforeTheDeferredSaveThatMadeItReturns) {
    auto store = KeyValueEncryptedFileStore::shared("deferred key");
    platform::foundation::testing::RecordingFileCalls calls;
    platform::foundation::ScopedFileCalls scope(calls);
    store->deferDurability();
    ASSERT_TRUE(store->saveValue("v", "k"));
    EXPECT_EQ(calls.callsFor(platform::security::KeyStore::standardPath()),
              (std::vector<std::string>{"flush temporary", "rename", "flush folder"}));
    EXPECT_EQ(calls.callsFor(store->storeFile()), std::vector<std::string>{"rename"});
    EXPECT_TRUE(store->makeDurable());
    EXPECT_EQ(calls.callsFor(store->storeFile()), (std::vector<std::string>{"rename", "flush", "flush folder"}));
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
