#include "Outside/QuorvaneSDK/KeyValueEncryptedFileStore.h"

#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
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

}  // namespace
}  // namespace outside::quorvanesdk
