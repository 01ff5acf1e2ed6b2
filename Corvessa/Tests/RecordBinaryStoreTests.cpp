/*
 * Follows binary payloads through two stores of a binary data manager. A payload handed to
 * storeBinary lands in the Dastrel store under a generated URL; updateUrl moves it to the cache
 * store under an address the caller names, where later requests for that address find it without a
 * download. cacheBinary fills the cache store from the server instead. The fixture supplies
 * manager, stores, log and server, and tests that loop over changing cases empty the stores
 * between them.
 */
#include "Corvessa/Binary/BinaryDataManager.h"
#include "Corvessa/Tests/BinaryCacheTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace corvessa {
namespace {

using platform::foundation::Clock;
using platform::foundation::Date;
using testing::BinaryCacheTest;
using testing::binaryErrorCode;
using testing::CompletionRecorder;
using testsupport::RecordedRequest;
using testsupport::ServerResponse;

using RecordBinaryStoreTest = BinaryCacheTest;

// The text updateUrl logs when nothing was moved, whichever of its two URLs was at fault.
const std::string kUpdateFailureLine = "[VSDK-binary](cache) Failed to locate cached item while attempting to update URL";

// Looks for the text anywhere in a line, so whatever else the line carries does not matter.
bool loggedLine(const testing::LogRecorder& logs, const std::string& text) {
    auto lines = logs.lines();
    return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.find(text) != std::string::npos; });
}

TEST_F(RecordBinaryStoreTest, StoreBinaryKeepsEachPayloadUnderANewNeverExpiringURL) {
    // The last arguments, 999 and 0, differ on purpose: both records must get the same far expiry
    // below, so the number has no influence on it.
    const auto first = manager->storeBinary("same bytes", "application/pdf", 999);
    const auto second = manager->storeBinary("same bytes", "application/pdf", 0);
    // The URL ends in an upper-case UUID; regex_match requires the whole text to fit, with nothing
    // before or after.
    const std::regex form("https://dastrelbinarystore/[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    EXPECT_TRUE(std::regex_match(first, form)) << first;
    EXPECT_NE(first, second);
    // Equal bytes are not merged: two calls give two URLs and two records.
    EXPECT_EQ(dastrelStore().count(), 2);
    EXPECT_TRUE(cacheStore().isEmpty());
    for (const auto& uri : {first, second}) {
        auto record = stored(dastrelStore(), uri);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->data, "same bytes");
        EXPECT_EQ(record->mimeType, "application/pdf");
        EXPECT_EQ(record->expiryDate, Date::fromSecondsSince1970(64092211200.0));  // 4001-01-01 00:00:00 UTC
        EXPECT_EQ(record->supportsIgnoreQuery, true);
    }
}

// The cases run in order on one stored payload. With "?download=1" the bytes are found but not
// removed, so the exact URL still finds them; that call removes them, and repeating it finds
// nothing.
TEST_F(RecordBinaryStoreTest, CachedBinaryAcceptsAnAddedQueryWhileRemoveBinaryNeedsTheExactText) {
    const auto uri = manager->storeBinary("payload", "image/jpeg", 7);
    struct Case {
        std::string text;
        std::optional<std::string> bytes;
        bool removed;
    } cases[] = {
        {"not a url", std::nullopt, false},
        {"https://dastrelbinarystore/unknown", std::nullopt, false},
        {uri + "?download=1", "payload", false},
        {uri, "payload", true},
        {uri, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Reading comes before removing, otherwise the exact URL would no longer have bytes to
        // give.
        EXPECT_EQ(manager->cachedBinary(c.text), c.bytes);
        EXPECT_EQ(manager->removeBinary(c.text), c.removed);
    }
}

// With the exact URL the payload leaves the first store. Found through "?v=1", it is written to
// the cache store, but the entry under the URL without the query stays, so both stores hold it. If
// either URL is unusable, nothing changes except the log.
TEST_F(RecordBinaryStoreTest, UpdateUrlMovesAFoundPayloadIntoBinaryCacheUnderItsCanonicalURL) {
    const std::string canonical = "https://host.test/content/photo.jpg";
    struct Case {
        const char* name;
        std::string current;  // "{stored}" stands for the stored payload's URL
        std::string newURL;
        bool moved;
        bool handedOverEntryStays;
    } cases[] = {
        {"exact current URL", "{stored}", canonical, true, false},
        {"current found by dropping its query", "{stored}?v=1", canonical, true, true},
        {"unknown current URL", "https://dastrelbinarystore/none", canonical, false, true},
        {"current is no URL", "not a url", canonical, false, true},
        {"new is no URL", "{stored}", "not a url", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stores and log are shared by the cases; a record or line left from the one before would
        // falsify the counts and the search for the failure line.
        cacheStore().removeAll();
        dastrelStore().removeAll();
        logs.clear();
        const auto uri = manager->storeBinary("photo", "image/jpeg", 5);
        // A dollar sign in the replacement would be read as a group reference; the generated URLs
        // contain none.
        const auto current = std::regex_replace(c.current, std::regex("\\{stored\\}"), uri);
        // The moment updateUrl reads the clock is unknown, but it lies between these two readings.
        const auto before = Clock::system().now();
        manager->updateUrl(current, c.newURL, 600);
        const auto after = Clock::system().now();

        EXPECT_EQ(loggedLine(logs, kUpdateFailureLine), !c.moved);
        EXPECT_EQ(dastrelStore().value(uri).has_value(), c.handedOverEntryStays);
        auto moved = stored(cacheStore(), c.newURL);
        // Fatal on a mismatch, so the lines below read the record only if it is there as expected.
        ASSERT_EQ(moved.has_value(), c.moved);
        EXPECT_EQ(cacheStore().count(), c.moved ? 1 : 0);
        if (!moved) continue;
        EXPECT_EQ(moved->data, "photo");
        EXPECT_EQ(moved->mimeType, "image/jpeg");
        EXPECT_EQ(moved->supportsIgnoreQuery, true);
        // The expiry must be 600 s after the move. With readings of 1000.0 and 1000.2 it has to
        // lie between 1599.999 and 1600.201. The 5 given to storeBinary plays no part.
        EXPECT_GE(moved->expiryDate.secondsSince1970(), before.addingSeconds(600).secondsSince1970() - 0.001);
        EXPECT_LE(moved->expiryDate.secondsSince1970(), after.addingSeconds(600).secondsSince1970() + 0.001);
    }
}

TEST_F(RecordBinaryStoreTest, RenamedPayloadIsAnsweredFromBinaryCacheWithAndWithoutQuery) {
    const auto canonical = serverURL("/resource/1700000000000/renamed.png");
    const auto uri = manager->storeBinary("renamed bytes", "image/png", 13);
    manager->updateUrl(uri, canonical.absoluteString(), 600);
    // After the move the generated URL no longer answers; whoever kept it has to use the new
    // address.
    EXPECT_FALSE(manager->cachedBinary(uri));
    // The second address adds a query that was never stored and must still find the record, since
    // moved payloads support ignoring the query.
    for (const auto& target : {canonical, testing::url(canonical.absoluteString() + "?w=64")}) {
        CompletionRecorder<BinaryDataWithCacheStatus> recorder;
        manager->binaryData(target, recorder.completion());
        ASSERT_TRUE(recorder.called());
        auto result = recorder.result();
        ASSERT_TRUE(result.isSuccess());
        EXPECT_TRUE(result.value().fromCache);
        EXPECT_EQ(result.value().binary.data, "renamed bytes");
    }
    // Both answers came from the store, as the server was not asked once.
    EXPECT_EQ(host->requestCount(), 0);
}

// cacheBinary reports success only when the payload is in "BinaryCache", whatever the caching switch says.
TEST_F(RecordBinaryStoreTest, CacheBinarySucceedsOnlyOnceThePayloadIsWrittenIntoBinaryCache) {
    const std::string latin = "/resource/1700000000000/latin.png";
    // The byte E9 followed by "n" is not valid UTF-8. The download itself succeeds, and the
    // failure arises when the record with this MIME type is to be written.
    server.on("GET", latin, [](const RecordedRequest&) { return ServerResponse::text("bytes", 200, "image/p\xE9ng"); });
    struct Case {
        const char* name;
        bool cachingDisabled;
        std::string path;
        bool succeeds;
    } cases[] = {
        {"caching on", false, kLogoPath, true},
        {"caching disabled still writes", true, kLogoPath, true},
        {"download fails", false, "/resource/1700000000000/missing.png", false},
        {"record cannot be written", false, latin, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the logo of the previous case would still be there, and the failing cases
        // could not show that they wrote nothing.
        cacheStore().removeAll();
        // The switch is set when a manager is made, so each case needs a new one.
        auto store = makeManager(*host, c.cachingDisabled);
        const auto target = serverURL(c.path);
        CompletionRecorder<std::string> recorder;
        store->cacheBinary(target, 5, recorder.completion());
        auto result = recorder.result();
        ASSERT_EQ(result.isSuccess(), c.succeeds);
        if (c.succeeds) {
            // On success the caller gets back the address it asked for, which is also the key of
            // the record.
            EXPECT_EQ(result.value(), target.absoluteString());
            auto record = stored(cacheStore(), target.absoluteString());
            ASSERT_TRUE(record);
            EXPECT_EQ(record->data, logoBytes());
            // The answer's max-age decides the expiry, not the time to live.
            EXPECT_GT(record->expiryDate, Clock::system().now().addingSeconds(500));
        } else {
            // A failed write is reported with the same code as a failed download, so callers
            // cannot tell the two apart by it.
            EXPECT_EQ(binaryErrorCode(result.error()), BinaryDataManagerError::Code::failedDownload);
            EXPECT_TRUE(cacheStore().isEmpty());
        }
        // Counted after the result is in, to catch a completion that is called a second time.
        EXPECT_EQ(recorder.calls(), 1);
    }
}

TEST_F(RecordBinaryStoreTest, AHandedOverPayloadThatCannotBeWrittenIsLogged) {
    // The MIME type ends in the middle of a UTF-8 character, so no record can be written. The
    // store stays empty and the log line is the sign of it checked here.
    manager->storeBinary("bytes", "text/\xE9", 5);
    EXPECT_TRUE(dastrelStore().isEmpty());
    EXPECT_TRUE(loggedLine(logs, "[VSDK-binary](cache) Failed to cache Dastrel binary data!"));
}

}  // namespace
}  // namespace corvessa
