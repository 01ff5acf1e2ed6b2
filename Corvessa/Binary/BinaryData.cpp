/*
 * Builds binary records from raw bytes and converts them to and from JSON. Encoding and decoding
 * mirror each other: bytes travel as Base64 text and the expiry as a number of seconds. Decoding
 * reports every fault it finds as a JSON exception, so a caller needs one catch for all of them.
 */
#include "Corvessa/Binary/BinaryData.h"

#include "Corvessa/Common/VSDKFormatters.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/JSON.h"

#include <utility>

namespace corvessa {

using platform::foundation::base64Decoded;
using platform::foundation::base64Encoded;
using platform::foundation::Date;
using platform::foundation::JSON;

// The size is taken from this->data because the parameter of the same name has already been moved
// from. This relies on `data` being declared before `size` in the struct.
BinaryData::BinaryData(platform::foundation::Data data, std::string mimeType, Date expiryDate, bool supportsIgnoreQuery)
    : data(std::move(data)),
      mimeType(std::move(mimeType)),
      expiryDate(expiryDate),
      size(VSDKFormatters::byteCount(static_cast<std::int64_t>(this->data.size()))),
      supportsIgnoreQuery(supportsIgnoreQuery) {}

BinaryData BinaryData::fromJSON(const JSON& json) {
    auto decoded = base64Decoded(json.at("data").get<std::string>());
    if (!decoded) throw JSON::other_error::create(501, "data is not Base64", &json);
    const JSON& expiry = json.at("expiryDate");
    if (!expiry.is_number()) throw JSON::type_error::create(302, "expiryDate is not a number", &json);
    BinaryData record;
    // Assigned field by field so that the stored size text survives; the public constructor would
    // compute a new one.
    record.data = std::move(*decoded);
    record.mimeType = json.at("mimeType").get<std::string>();
    record.expiryDate = Date::fromSecondsSinceReferenceDate(expiry.get<double>());
    record.size = json.at("size").get<std::string>();
    record.supportsIgnoreQuery = platform::foundation::decodeOptional<bool>(json, "supportsIgnoreQuery");
    return record;
}

void to_json(JSON& json, const BinaryData& binaryData) {
    json = JSON{{"data", base64Encoded(binaryData.data)},
                {"mimeType", binaryData.mimeType},
                {"expiryDate", binaryData.expiryDate.secondsSinceReferenceDate()},
                {"size", binaryData.size}};
    platform::foundation::encodeOptional(json, "supportsIgnoreQuery", binaryData.supportsIgnoreQuery);
}

}  // namespace corvessa
