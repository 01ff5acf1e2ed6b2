// The binary store bridge plugin, called the way script calls it.
#include "Dastrel/Sources/CumulexPluginDastrel/Binary/BinaryStorePlugin.h"
#include "Outside/Cumulex/TestConnection.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace dastrel {
namespace {

using outside::cumulex::RecordingCallback;
using outside::cumulex::TestConnection;
using platform::foundation::JSON;

// Records what the plugin passes on and answers before returning, so a test can check both the
// store and the callbacks right after invoke without waiting.
class FakeBinaryStore final : public BinaryStore {
public:
    std::string storeBinary(const platform::foundation::Data& data, const std::string& type,
                            std::uint64_t size) override {
        stored.push_back({data, type, size});
        return "https://dastrelbinarystore/1";
    }
    void cacheBinary(const platform::foundation::URL& url, std::int64_t, CacheCompletion completion) override {
        fetched.push_back(url.absoluteString());
        // One host stands for a failed fetch, so a test chooses the outcome through the URL; any
        // other URL succeeds and is echoed.
        if (url.host() == std::optional<std::string>("fail.example")) {
            completion(platform::foundation::Result<std::string>::failure(
                platform::foundation::makeError(platform::foundation::GenericError("fetch failed"))));
        } else {
            completion(platform::foundation::Result<std::string>::success(url.absoluteString()));
        }
    }
    void updateUrl(const std::string& current, const std::string& newUri, std::int64_t) override {
        moved.emplace_back(current, newUri);
    }
    std::optional<platform::foundation::Data> cachedBinary(const std::string&) override { return std::nullopt; }
    // Only the address that storeBinary hands out counts as present.
    bool removeBinary(const std::string& uri) override { return uri == "https://dastrelbinarystore/1"; }

    struct Stored {
        platform::foundation::Data data;
        std::string type;
        std::uint64_t size;
    };
    std::vector<Stored> stored;
    std::vector<std::string> fetched;
    std::vector<std::pair<std::string, std::string>> moved;
};

class BinaryStorePluginTest : public ::testing::Test {
protected:
    // Members are built in this order: the plugin needs the store, and the connection needs the
    // plugin.
    std::shared_ptr<FakeBinaryStore> store = std::make_shared<FakeBinaryStore>();
    BinaryStorePlugin plugin{store};
    TestConnection connection{plugin};
    std::shared_ptr<RecordingCallback> onSuccess = RecordingCallback::make();
    std::shared_ptr<RecordingCallback> onError = RecordingCallback::make();
};

TEST_F(BinaryStorePluginTest, BindsItsFourMethods) {
    EXPECT_EQ(plugin.pluginNamespace(), "DastrelBinaryStorePlugin");
    // The comparison of vectors fixes the order of the methods as well as their names.
    EXPECT_EQ(connection.methodNames(),
              (std::vector<std::string>{"storeBinary", "cacheBinary", "removeBinary", "setCanonicalUrl"}));
}

TEST_F(BinaryStorePluginTest, StoreBinaryRecordsTheRealByteCount) {
    // The script claims 999 bytes for an array of three; the store must be told 3, the length of
    // the decoded data.
    connection.invoke("storeBinary", {JSON::array({1, 2, 3}), "image/png", 999, onSuccess, onError});
    ASSERT_EQ(store->stored.size(), 1u);
    EXPECT_EQ(store->stored[0].data, std::string("\x01\x02\x03", 3));
    EXPECT_EQ(store->stored[0].size, 3u);
    EXPECT_EQ(onSuccess->lastValue(), JSON("https://dastrelbinarystore/1"));
    EXPECT_EQ(onError->callCount(), 0u);
}

TEST_F(BinaryStorePluginTest, CacheBinaryFetchesOnlyWebURLs) {
    // Each address breaks a rule: no scheme, a scheme other than http or https, or no host.
    for (const char* url :
         {"", "not a url", "file:///etc/passwd", "ftp://example.com/a", "javascript:alert(1)", "https:///nohost"}) {
        // A fresh callback for each address keeps the expected count at one; the shared onSuccess
        // must stay untouched throughout.
        auto error = RecordingCallback::make();
        connection.invoke("cacheBinary", {url, 60, onSuccess, error});
        ASSERT_EQ(error->callCount(), 1u) << url;
        EXPECT_EQ(error->lastValue(), JSON("Invalid URL")) << url;
    }
    // The refusal happens before the store is asked, so nothing was fetched.
    EXPECT_TRUE(store->fetched.empty());
    EXPECT_EQ(onSuccess->callCount(), 0u);

    connection.invoke("cacheBinary", {"https://example.com/a.png", 60, onSuccess, onError});
    EXPECT_EQ(onSuccess->lastValue(), JSON("https://example.com/a.png"));
    // Plain http is accepted too, and the store's failure reaches script as its bare text.
    connection.invoke("cacheBinary", {"http://fail.example/a.png", 60, onSuccess, onError});
    EXPECT_EQ(onError->lastValue(), JSON("fetch failed"));
}

TEST_F(BinaryStorePluginTest, RemoveAndCanonicalUrlAnswerThroughOnSuccess) {
    // Removing something unknown is an answer of false, not an error.
    connection.invoke("removeBinary", {"https://dastrelbinarystore/2", onSuccess, onError});
    EXPECT_EQ(onSuccess->lastValue(), JSON(false));
    connection.invoke("setCanonicalUrl",
                      {"https://dastrelbinarystore/1", "https://Example.com/A", 10, onSuccess, onError});
    // The new address keeps its capitals both in the answer and in the call to the store, so
    // nothing on the way normalises it.
    EXPECT_EQ(onSuccess->lastValue(), JSON("https://Example.com/A"));
    EXPECT_EQ(
        store->moved,
        (std::vector<std::pair<std::string, std::string>>{{"https://dastrelbinarystore/1", "https://Example.com/A"}}));
    EXPECT_EQ(onError->callCount(), 0u);
}

}  // namespace
}  // namespace dastrel
