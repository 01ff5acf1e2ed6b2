/*
 * Checks a manager of downloaded binary records against two key-value stores and a test server.
 * Tests seed the stores, either with raw JSON text or through the manager, make one call, and then
 * compare the answer with the store text, the number of requests and the log lines. Completions
 * are captured by recorders, which also count calls, so that an answer given twice is noticed.
 * Some writes and refreshes finish after the caller has been answered, so those checks poll until
 * the expected state appears.
 */
#include "Corvessa/Binary/BinaryDataManager.h"
#include "Corvessa/Tests/BinaryCacheTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace corvessa {
namespace {

using platform::foundation::Result;
using platform::foundation::URL;
using testing::BinaryCacheTest;
using testing::binaryErrorCode;
using testing::binaryRecord;
using testing::CompletionRecorder;
using testing::eventually;
using testing::InMemoryKeyValueStore;
using testsupport::RecordedRequest;
using testsupport::ServerResponse;

using BinaryDataManagerTest = BinaryCacheTest;

// A test host whose stores can be replaced, or refused, per store id.
class StoreOverridingHost : public testing::NetworkTestHostApp {
public:
    using testing::NetworkTestHostApp::NetworkTestHostApp;

    // Refusal is tested before the overrides, so a refused id throws even if an override exists
    // for it. Ids that are neither refused nor overridden get the base host's store.
    std::shared_ptr<KeyValueStore> cache(const std::string& storeID) override {
        // Recorded before the refusal, so the id that made creation fail is still the last entry.
        askedIDs.push_back(storeID);
        if (storeID == refusedID) throw platform::foundation::GenericError("no store " + storeID);
        if (auto found = overrides.find(storeID); found != overrides.end()) return found->second;
        return NetworkTestHostApp::cache(storeID);
    }

    std::string refusedID;
    std::map<std::string, std::shared_ptr<KeyValueStore>> overrides;
    std::vector<std::string> askedIDs;
};

// A store that cannot list its keys.
class KeylessStore : public InMemoryKeyValueStore {
public:
    using InMemoryKeyValueStore::InMemoryKeyValueStore;
    // No list at all differs from an empty list: the inherited store still holds and counts its
    // values, it just cannot name their keys.
    std::optional<std::vector<std::string>> keys() const override { return std::nullopt; }
};

// Matches the text anywhere in a line. The lines are kept in one local so that begin and end
// belong to the same container.
bool hasLine(const testing::LogRecorder& logs, const std::string& text) {
    auto lines = logs.lines();
    return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.find(text) != std::string::npos; });
}

TEST_F(BinaryDataManagerTest, LookupTriesTheExactURLThenTheQuerylessOneForRecordsThatAllowIt) {
    const std::string plain = "https://host.test/a.png";
    const std::string withQuery = plain + "?v=1";
    // Starts from a record that allows dropping the query and erases only that key, so the missing
    // flag alone decides the case. A missing flag counts as a refusal.
    auto recordWithoutFlag = platform::foundation::parseJSON(toJSONString(binaryRecord("noflag", "image/png", 60, true)));
    recordWithoutFlag->erase("supportsIgnoreQuery");
    struct Case {
        const char* name;
        // Key and raw stored text, which lets a case hold values that the manager itself would not
        // write.
        std::vector<std::pair<std::string, std::string>> entries;
        std::string lookup;
        std::optional<std::string> found;
    } cases[] = {
        {"exact text", {{withQuery, toJSONString(binaryRecord("exact", "image/png", 60, false))}}, withQuery, "exact"},
        {"query dropped, record allows it", {{plain, toJSONString(binaryRecord("plain", "image/png", 60, true))}},
         withQuery, "plain"},
        {"query dropped, record refuses", {{plain, toJSONString(binaryRecord("plain", "image/png", 60, false))}},
         withQuery, std::nullopt},
        {"query dropped, record without the flag", {{plain, recordWithoutFlag->dump()}}, withQuery, std::nullopt},
        {"undecodable exact value ends the lookup",
         {{withQuery, "{not json"}, {plain, toJSONString(binaryRecord("plain", "image/png", 60, true))}},
         withQuery,
         std::nullopt},
        {"data that is not Base64",
         {{plain, R"({"data":"***","mimeType":"image/png","expiryDate":1,"size":"1 byte"})"}},
         plain,
         std::nullopt},
        {"no query and absent", {{withQuery, toJSONString(binaryRecord("q", "image/png", 60, true))}}, plain,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same entries go into both stores because both lookups must follow the same rules.
        for (auto* store : {&cacheStore(), &dastrelStore()}) {
            // Without this, the "exact" entry of the first case would answer the second case's
            // lookup in place of "plain".
            store->removeAll();
            for (const auto& [key, value] : c.entries) store->setValue(value, key);
        }
        const auto lookup = testing::url(c.lookup);
        for (const auto& found : {manager->cachedBinaryData(lookup), manager->cachedDastrelBinaryData(lookup)}) {
            // A miss becomes nullopt and a hit becomes its data, so one comparison covers both
            // outcomes.
            EXPECT_EQ(found ? std::optional(found->data) : std::nullopt, c.found);
        }
    }
}

TEST_F(BinaryDataManagerTest, BinaryDataAnswersFromCacheThenRecordStoreThenDownload) {
    enum class Where { cacheFresh, cacheExpired, recordStoreExpired, nowhere };
    struct Case {
        const char* name;
        Where where;
        // Whether the completion has already run when binaryData returns, which holds for answers
        // from either store but not for a download.
        bool synchronous;
        bool fromCache;
        bool answersStoredBytes;
        // Requests expected in total, including the refresh that follows a stale answer.
        int downloads;
    } cases[] = {
        {"fresh in the cache", Where::cacheFresh, true, true, true, 0},
        {"stale in the cache: answered, then refreshed", Where::cacheExpired, true, true, true, 1},
        {"stale in the record store: no expiry check", Where::recordStoreExpired, true, true, true, 0},
        {"nowhere: downloaded and cached", Where::nowhere, false, false, false, 1},
    };
    const auto logo = serverURL(kLogoPath);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cacheStore().removeAll();
        dastrelStore().removeAll();
        server.clearRequests();
        // 600 gives an expiry ten minutes ahead and -1 one that passed a second ago. The record
        // store case also uses -1, so its zero downloads show that expiry plays no part there.
        const auto old = binaryRecord("stored bytes", "image/png", c.where == Where::cacheFresh ? 600 : -1, false);
        if (c.where == Where::cacheFresh || c.where == Where::cacheExpired) manager->cacheBinaryData(old, logo);
        if (c.where == Where::recordStoreExpired) manager->cacheDastrelBinaryData(old, logo);
        // The host's count runs on from case to case, so each case measures a difference. The
        // server's request list is cleared instead.
        const int requestsBefore = host->requestCount();

        CompletionRecorder<BinaryDataWithCacheStatus> recorder;
        manager->binaryData(logo, recorder.completion());
        EXPECT_EQ(recorder.called(), c.synchronous);
        // Read before anything waits, so a download, background refresh included, must have
        // started by the time binaryData returns.
        EXPECT_EQ(host->requestCount() - requestsBefore, c.downloads);
        auto result = recorder.result();
        ASSERT_TRUE(result.isSuccess());
        EXPECT_EQ(result.value().fromCache, c.fromCache);
        EXPECT_EQ(result.value().binary.data, c.answersStoredBytes ? "stored bytes" : logoBytes());
        if (c.downloads > 0) {
            // A stale record is answered before its refresh ends, so the store may still hold the
            // old bytes here and has to be polled.
            EXPECT_TRUE(eventually([&] {
                auto cached = stored(cacheStore(), logo.absoluteString());
                return cached && cached->data == logoBytes();
            }));
            EXPECT_FALSE(stored(cacheStore(), logo.absoluteString())->isExpired(platform::foundation::Clock::system().now()));
        }
        // Checked once the refresh has been stored: it must replace the record without calling the
        // completion a second time.
        EXPECT_EQ(recorder.calls(), 1);
        EXPECT_EQ(server.requests(kLogoPath).size(), static_cast<std::size_t>(c.downloads));
    }
}

TEST_F(BinaryDataManagerTest, WithCachingDisabledDownloadsAreDeliveredButNeverWritten) {
    // Built on the fixture's host, so cacheStore() shows whatever this manager writes.
    auto uncached = makeManager(*host, true);
    const auto logo = serverURL(kLogoPath);
    CompletionRecorder<BinaryDataWithCacheStatus> download;
    uncached->binaryData(logo, download.completion());
    auto result = download.result();
    ASSERT_TRUE(result.isSuccess());
    EXPECT_FALSE(result.value().fromCache);
    EXPECT_EQ(result.value().binary.data, logoBytes());
    EXPECT_TRUE(cacheStore().isEmpty());
    EXPECT_TRUE(hasLine(logs, "[VSDK-binary](cache) Ignored caching of binary data because caching is disabled"));

    // Lookups still read the cache; the refresh of a stale record is not written either.
    const auto stale = binaryRecord("stale", "image/png", -1, false);
    // A direct cacheBinaryData call still writes with caching disabled; the setting holds back
    // only downloaded records. That is how the stale record gets in.
    uncached->cacheBinaryData(stale, logo);
    CompletionRecorder<BinaryDataWithCacheStatus> hit;
    uncached->binaryData(logo, hit.completion());
    EXPECT_TRUE(hit.result().value().fromCache);
    // One request from the first download and one from the refresh. Arrival at the server does not
    // mean the answer has been handled, hence the wait on the log below.
    ASSERT_TRUE(eventually([&] { return server.requests(kLogoPath).size() == 2; }));
    // The second "Ignored" line shows that the refresh has reached the point where it would have
    // written. Comparing the store earlier could pass merely because the refresh was still
    // running.
    EXPECT_TRUE(eventually([&] {
        auto lines = logs.lines();
        return std::count_if(lines.begin(), lines.end(), [](const auto& line) {
                   return line.find("Ignored caching of binary data") != std::string::npos;
               }) == 2;
    }));
    EXPECT_EQ(cacheStore().value(logo.absoluteString()), toJSONString(stale));
}

TEST_F(BinaryDataManagerTest, FailedDownloadsReportFailedDownloadAndLeaveAStaleRecordAsItWas) {
    const std::string path = "/resource/1700000000000/failing.png";
    struct Case {
        const char* name;
        // The reply to each request for the path. The redirect case points the path at itself, so
        // following it never reaches a body.
        ServerResponse answer;
    } cases[] = {
        {"not found", ServerResponse::text("", 404)},
        {"server error with a body", ServerResponse::text("<html>down</html>", 503, "text/html")},
        {"connection cut", ServerResponse::dropped()},
        {"redirect loop", ServerResponse::redirect(server.url(path))},
    };
    const auto failing = serverURL(path);
    const auto stale = binaryRecord("stale", "image/png", -1, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler captures its own copy of the answer, so it does not depend on the loop
        // variable after this iteration.
        server.on("GET", path, [answer = c.answer](const RecordedRequest&) { return answer; });
        manager->cacheBinaryData(stale, failing);
        CompletionRecorder<BinaryData> recorder;
        manager->downloadBinaryData(failing, true, recorder.completion());
        auto result = recorder.result();
        ASSERT_TRUE(result.isFailure());
        // All four kinds of failure give the same code and description, so a caller cannot tell a
        // 404 from a cut connection.
        EXPECT_EQ(binaryErrorCode(result.error()), BinaryDataManagerError::Code::failedDownload);
        EXPECT_EQ(result.error()->description(), "Binary data download failed!");
        // Comparing the whole text catches a rewritten record as well as a removed one.
        EXPECT_EQ(cacheStore().value(failing.absoluteString()), toJSONString(stale));
        EXPECT_EQ(recorder.calls(), 1);
    }
}

// The manager may be released while a download is on the wire: its caller is still answered, once, and
// nothing is written.
TEST_F(BinaryDataManagerTest, DownloadAnsweringAfterTheManagerIsGoneFailsOnceAndWritesNothing) {
    // Holding the answers keeps both downloads unfinished until the manager has been released.
    server.holdRequests(kLogoPath);
    CompletionRecorder<BinaryData> download;
    CompletionRecorder<std::string> cacheBinary;
    manager->downloadBinaryData(serverURL(kLogoPath), true, download.completion());
    manager->cacheBinary(serverURL(kLogoPath), 60, cacheBinary.completion());
    // Both requests must have arrived before the reset, or the test could release the manager
    // before a download was on the wire.
    ASSERT_TRUE(server.waitForHeldRequests(2));
    manager.reset();
    server.releaseHeldRequests();
    auto downloaded = download.result();
    // The server answers normally once released, yet the caller gets a failure, because the
    // manager that would handle the bytes is gone.
    ASSERT_TRUE(downloaded.isFailure());
    EXPECT_EQ(binaryErrorCode(downloaded.error()), BinaryDataManagerError::Code::failedDownload);
    auto cached = cacheBinary.result();
    ASSERT_TRUE(cached.isFailure());
    EXPECT_EQ(binaryErrorCode(cached.error()), BinaryDataManagerError::Code::failedDownload);
    EXPECT_TRUE(cacheStore().isEmpty());
    EXPECT_EQ(download.calls(), 1);
    EXPECT_EQ(cacheBinary.calls(), 1);
}

TEST_F(BinaryDataManagerTest, RemoveExpiredKeepsFreshRecordsUndecodableValuesAndKeysThatAreNoURL) {
    cacheStore().setValue(toJSONString(binaryRecord("fresh", "image/png", 600, false)), "https://host.test/fresh");
    cacheStore().setValue(toJSONString(binaryRecord("old", "image/png", -1, false)), "https://host.test/old");
    cacheStore().setValue("{not json", "https://host.test/garbage");
    // This record is expired, so only its key keeps it from being removed.
    cacheStore().setValue(toJSONString(binaryRecord("old", "image/png", -1, false)), "not a url");
    manager->removeExpiredBinaryData();
    EXPECT_EQ(cacheStore().keys(),
              (std::vector<std::string>{"https://host.test/fresh", "https://host.test/garbage", "not a url"}));

    // A store that cannot list its keys is left alone.
    StoreOverridingHost keylessHost(server.certificateAuthorityPEM());
    auto keyless = std::make_shared<KeylessStore>("BinaryCache");
    // Expired and under a valid URL, so it would be removed if the sweep could find its key. A
    // count of 1 therefore shows that nothing was touched.
    keyless->setValue(toJSONString(binaryRecord("old", "image/png", -1, false)), "https://host.test/old");
    keylessHost.overrides["BinaryCache"] = keyless;
    makeManager(keylessHost, false)->removeExpiredBinaryData();
    EXPECT_EQ(keyless->count(), 1);
}

TEST_F(BinaryDataManagerTest, RemovalsTouchOnlyBinaryCacheAndClearCacheEmptiesBothStores) {
    const auto a = testing::url("https://host.test/a"), b = testing::url("https://host.test/b"),
               c = testing::url("https://host.test/c");
    const auto record = binaryRecord("x", "image/png", 600, true);
    for (const auto& target : {a, b, c}) manager->cacheBinaryData(record, target);
    manager->cacheDastrelBinaryData(record, a);

    // The result tells whether a record was there: true for the first removal, false for the
    // repeat.
    EXPECT_TRUE(manager->removeBinaryData(a));
    EXPECT_FALSE(manager->removeBinaryData(a));
    EXPECT_TRUE(manager->cachedDastrelBinaryData(a));
    // An address without a record does not stop the removal of the others in the list.
    manager->removeBinaryData(std::vector<URL>{b, testing::url("https://host.test/none")});
    EXPECT_EQ(cacheStore().keys(), std::vector<std::string>{c.absoluteString()});

    manager->removeAllBinaryData();
    EXPECT_TRUE(cacheStore().isEmpty());
    EXPECT_EQ(dastrelStore().count(), 1);
    // Puts a record back so that clearCache has something to empty in both stores.
    manager->cacheBinaryData(record, c);
    manager->clearCache();
    EXPECT_TRUE(cacheStore().isEmpty());
    EXPECT_TRUE(dastrelStore().isEmpty());
}

TEST_F(BinaryDataManagerTest, AStoreTheHostRefusesFailsTheManagersCreationWithTheHostsError) {
    // The loop variable is a std::string because the expected message is built with +, which two
    // character pointers do not support.
    for (const std::string refused : {"BinaryCache", "DastrelBinaryStore"}) {
        SCOPED_TRACE(refused);
        StoreOverridingHost refusing(server.certificateAuthorityPEM());
        refusing.refusedID = refused;
        try {
            makeManager(refusing, false);
            ADD_FAILURE() << "made a manager";
        } catch (const platform::foundation::Error& error) {
            EXPECT_EQ(error.description(), "no store " + refused);
        }
        // BinaryCache is asked for first. When it is the refused one, front and back are both
        // BinaryCache; otherwise the back is DastrelBinaryStore.
        EXPECT_EQ(refusing.askedIDs.front(), "BinaryCache");
        EXPECT_EQ(refusing.askedIDs.back(), refused);
    }
}

// A record whose text cannot become JSON is not written, and the caller still gets the bytes.
TEST_F(BinaryDataManagerTest, UnencodableDownloadIsLoggedNotWrittenAndStillDelivered) {
    const std::string path = "/resource/1700000000000/latin.png";
    server.on("GET", path, [](const RecordedRequest&) {
        // A lone E9 byte followed by "n" is not valid UTF-8, so the MIME type cannot be written as
        // JSON text.
        auto answer = ServerResponse::text("bytes", 200, "image/p\xE9ng");
        answer.headers.emplace_back("Cache-Control", "max-age=600");
        return answer;
    });
    CompletionRecorder<BinaryData> recorder;
    manager->downloadBinaryData(serverURL(path), true, recorder.completion());
    auto result = recorder.result();
    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(result.value().data, "bytes");
    EXPECT_TRUE(cacheStore().isEmpty());
    EXPECT_TRUE(hasLine(logs, "[VSDK-binary](cache) Failed to cache binary data!"));
}

}  // namespace
}  // namespace corvessa
