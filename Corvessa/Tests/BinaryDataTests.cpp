/*
 * Checks how a binary record is turned into JSON and back, and when it counts as expired. Bytes
 * travel as Base64, the size text is stored as it stands, and the ignore-query flag is optional,
 * while the other fields are required and throw when missing.
 */
#include "Corvessa/Binary/BinaryData.h"
#include "Corvessa/Common/ToJSONString.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

namespace corvessa {
namespace {

using platform::foundation::Date;
using platform::foundation::JSON;

TEST(BinaryDataTest, RoundTripKeepsEveryFieldIncludingTheStoredSize) {
    // The explicit length of 8 keeps the zero byte and the FF after it; without it the string
    // would end after six bytes.
    BinaryData record(std::string("\x89PNG\r\n\x00\xFF", 8), "image/png", Date::fromSecondsSinceReferenceDate(12.5),
                      false);
    EXPECT_EQ(record.size, "8 bytes");
    JSON json = *platform::foundation::parseJSON(toJSONString(record));
    EXPECT_EQ(json["data"], "iVBORw0KAP8=");
    EXPECT_EQ(json["expiryDate"], 12.5);
    EXPECT_EQ(json["supportsIgnoreQuery"], false);
    EXPECT_EQ(BinaryData::fromJSON(json), record);

    json["size"] = "eight bytes";  // as another locale rendered it: kept, not recomputed
    EXPECT_EQ(BinaryData::fromJSON(json).size, "eight bytes");
}

TEST(BinaryDataTest, MissingIgnoreQueryFlagStaysAbsent) {
    BinaryData record("abc", "text/css", Date::fromSecondsSinceReferenceDate(0), true);
    JSON json = record;
    json.erase("supportsIgnoreQuery");
    BinaryData decoded = BinaryData::fromJSON(json);
    EXPECT_FALSE(decoded.supportsIgnoreQuery);
    EXPECT_NE(decoded, record);
    EXPECT_FALSE(JSON(decoded).contains("supportsIgnoreQuery"));
    // An explicit null is read the same way as a missing key.
    json["supportsIgnoreQuery"] = nullptr;
    EXPECT_FALSE(BinaryData::fromJSON(json).supportsIgnoreQuery);
}

TEST(BinaryDataTest, UndecodableRecords) {
    JSON valid = BinaryData("abc", "", Date(), true);
    for (const char* key : {"data", "mimeType", "expiryDate", "size"}) {
        JSON broken = valid;
        broken.erase(key);
        EXPECT_THROW(BinaryData::fromJSON(broken), JSON::exception) << key;
    }
    // The second text is one character short of a group of four, and the third has its padding
    // before the last character.
    for (const char* data : {"not base64!", "YWJ", "YW=j"}) {
        JSON broken = valid;
        broken["data"] = data;
        EXPECT_THROW(BinaryData::fromJSON(broken), JSON::exception) << data;
    }
    JSON wrongKind = valid;
    wrongKind["expiryDate"] = "soon";
    EXPECT_THROW(BinaryData::fromJSON(wrongKind), JSON::exception);
}

TEST(BinaryDataTest, ExpiresStrictlyAfterItsDate) {
    Date expiry = Date::fromSecondsSince1970(1000);
    BinaryData record("x", "text/plain", expiry, false);
    EXPECT_FALSE(record.isExpired(expiry));
    // At exactly 1000 seconds the record is still valid; a microsecond later it has expired.
    EXPECT_TRUE(record.isExpired(expiry.addingSeconds(1e-6)));
    EXPECT_FALSE(record.isExpired(expiry.addingSeconds(-1)));
}

}  // namespace
}  // namespace corvessa
