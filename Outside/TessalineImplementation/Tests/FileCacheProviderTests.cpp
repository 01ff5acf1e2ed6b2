#include "Outside/TessalineImplementation/FileCacheProvider.h"

#include "Platform/Security/AESGCM.h"
#include "Platform/Security/SHA256.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace outside::tessalineimplementation {
namespace {

namespace fs = std::filesystem;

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

// A cryptor over a key of its own, counting what it is asked to encrypt.
struct CountingCryptor {
    std::string key = platform::security::AESGCM::makeKey();
    std::shared_ptr<int> encrypted = std::make_shared<int>(0);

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

TEST_F(FileCacheProviderTest, CryptorThatCannotEncryptLeavesTheOldEntry) {
    CountingCryptor counting;
    FileCacheProvider cache(root / "cache", counting.cryptor());
    ASSERT_TRUE(cache.save("kept", "key"));
    FileCacheProvider failing(root / "cache", FileCacheProvider::Cryptor{
        [](std::span<const std::string_view>) -> platform::foundation::Data { throw std::runtime_error("no key"); },
        counting.cryptor().decrypt});
    EXPECT_FALSE(failing.save("lost", "key"));
    EXPECT_EQ(failing.load("key"), "kept");
}

}  // namespace
}  // namespace outside::tessalineimplementation
