#include "Tarvelle/Sources/HostFileCache.h"

#include "Bastrove/Encryption/PlatformEncryption.h"
#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Platform/Foundation/Tests/FileCallsDoubles.h"
#include "Platform/Security/KeyStore.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelle {
namespace {

namespace fs = std::filesystem;
using outside::tessalineimplementation::FileCacheProvider;
using platform::security::KeyStore;

// What starts an entry written through a cryptor.
constexpr std::string_view kCryptorMarker = "FCPC1:";

std::string readFile(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A text of `size` bytes that differ from one to the next.
std::string patterned(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 131 + i / 7);
    return text;
}

std::vector<std::string> cacheLogLines() {
    std::vector<std::string> lines;
    for (const auto& entry : outside::quorvanesdk::QVSDKLogger::shared("FileCacheProvider")->entries()) {
        lines.push_back(entry.message);
    }
    return lines;
}

// Hands `data` over and waits until the cache wrote it.
void handOverAndFlush(FileCacheProvider& cache, const std::string& data, const std::string& key) {
    cache.saveHandedOver(data, key);
    cache.flush();
}

class HostFileCacheTest : public ::testing::Test {
protected:
    testsupport::TemporaryDataRoot dataRoot{"HostFileCacheTest."};
    const fs::path folder = dataRoot.path() / "cache";
};

// An entry, saved whole or in pieces, written or handed over, is the cryptor's marker and then the SDK
// encryptor's whole box of the file name and the data: its decrypt opens it. An entry the composition root's
// cache wrote when it sealed entries whole (the marker, then encrypt() of the name and the data) still loads.
TEST_F(HostFileCacheTest, EntriesAreTheSDKEncryptorsBoxesAndThoseSealedWholeStillLoad) {
    const auto cache = makeHostFileCache(folder);
    const auto data = patterned(200'003);
    const std::string_view pieces[] = {std::string_view(data).substr(0, 70'001), std::string_view(data).substr(70'001)};
    struct Case {
        const char* what;
        std::function<bool()> save;
    };
    const Case cases[] = {
        {"whole, written", [&] { return cache->save(data, "entry"); }},
        {"pieces, written", [&] { return cache->savePieces(pieces, "entry"); }},
        {"whole, handed over",
         [&] {
             handOverAndFlush(*cache, data, "entry");
             return true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(cache->remove("entry") || !fs::exists(cache->fileFor("entry")));
        ASSERT_TRUE(c.save());
        const auto name = cache->fileFor("entry").filename().string();
        const auto contents = readFile(cache->fileFor("entry"));
        ASSERT_TRUE(contents.starts_with(kCryptorMarker));
        const auto box = std::string_view(contents).substr(kCryptorMarker.size());
        EXPECT_EQ(box.size(), 12 + name.size() + data.size() + 16);
        EXPECT_TRUE(bastrove::PlatformEncryption().decrypt(box) == name + data);
        EXPECT_TRUE(makeHostFileCache(folder)->load("entry") == data);
    }

    const auto sealedWhole = cache->fileFor("sealed whole");
    writeFile(sealedWhole, std::string(kCryptorMarker) +
                               bastrove::PlatformEncryption().encrypt(sealedWhole.filename().string() + data));
    EXPECT_TRUE(makeHostFileCache(folder)->load("sealed whole") == data);
}

// Notes the largest write into a temporary file of a replacement.
class LargestWriteFileCalls : public platform::foundation::FileCalls {
public:
    ssize_t writeFile(int fd, std::string_view bytes, const fs::path& file) override {
        if (platform::foundation::isReplacementTemporaryName(file.filename().string())) {
            std::lock_guard lock(mutex_);
            largest_ = std::max(largest_, bytes.size());
        }
        return FileCalls::writeFile(fd, bytes, file);
    }
    std::size_t largest() const {
        std::lock_guard lock(mutex_);
        return largest_;
    }

private:
    mutable std::mutex mutex_;
    std::size_t largest_ = 0;  // guarded by mutex_
};

// The cache seals an entry into its file as it writes it: a large entry, written or handed over, reaches the
// file in pieces no larger than the sealing's, never as one whole sealed copy.
TEST_F(HostFileCacheTest, ALargeEntryIsSealedIntoItsFileInPieces) {
    const auto cache = makeHostFileCache(folder);
    const auto data = patterned(1 << 20);
    const std::pair<const char*, std::function<void()>> saves[] = {
        {"written", [&] { ASSERT_TRUE(cache->save(data, "entry")); }},
        {"handed over", [&] { handOverAndFlush(*cache, data, "entry"); }},
    };
    for (const auto& [how, save] : saves) {
        SCOPED_TRACE(how);
        const auto calls = std::make_unique<LargestWriteFileCalls>();
        {
            platform::foundation::ScopedFileCalls scope(*calls);
            save();
        }
        EXPECT_GT(calls->largest(), 0u);
        EXPECT_LE(calls->largest(), 64u * 1024);
        EXPECT_TRUE(makeHostFileCache(folder)->load("entry") == data);
    }
}

// Without the SDK's key (its key store damaged) a save fails, written or handed over, logged with its
// reason, and the entry on disk stays as it was. The key is taken as a save is asked for: a save handed over
// before the key store broke is written under the key it took.
TEST_F(HostFileCacheTest, ASaveWithoutTheKeyFailsAndOneHandedOverBeforeIsWritten) {
    using platform::foundation::testing::GatedFileCalls;
    const auto cache = makeHostFileCache(folder);
    ASSERT_TRUE(cache->save("old", "flag"));
    ASSERT_TRUE(cache->save("old", "other"));
    const auto keys = readFile(KeyStore::standardPath());
    outside::quorvanesdk::QVSDKLogger::shared("FileCacheProvider")->clear();
    GatedFileCalls gate(GatedFileCalls::Gated::fileFlushes);
    std::vector<bool> answers;
    {
        platform::foundation::ScopedFileCalls scope(gate);
        cache->saveHandedOver("handed over", "flag", [&answers](bool stored) { answers.push_back(stored); });
        ASSERT_TRUE(gate.waitUntilEntered());
        writeFile(KeyStore::standardPath(), "not a key store");
        cache->saveHandedOver("without a key", "other", [&answers](bool stored) { answers.push_back(stored); });
        EXPECT_EQ(answers, std::vector<bool>{false}) << "answered before it returned";
        gate.open();
        EXPECT_FALSE(cache->save("without a key", "other"));
        cache->flush();
        EXPECT_EQ(answers, (std::vector<bool>{false, true})) << "the save handed over first was written";
    }
    const std::string logged = "The cache entry " + cache->fileFor("other").filename().string() +
                               " was not saved: The encryption key is not available.";
    EXPECT_EQ(cacheLogLines(), (std::vector<std::string>{logged, logged}));

    writeFile(KeyStore::standardPath(), keys);
    const auto restarted = makeHostFileCache(folder);
    EXPECT_EQ(restarted->load("flag"), "handed over");
    EXPECT_EQ(restarted->load("other"), "old");
}

}  // namespace
}  // namespace tarvelle
