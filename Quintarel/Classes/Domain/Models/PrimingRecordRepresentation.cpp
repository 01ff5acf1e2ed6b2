/*
 * Decodes priming entries from the server's form or the cached one, encodes them and formats them
 * for logs. decode() reads the required id and stamp, then the optional members, and passes them
 * all to the constructor. The free to_json and from_json let the JSON library apply encode() and
 * decode() to lists of shared entries.
 */
#include "Quintarel/Classes/Domain/Models/PrimingRecordRepresentation.h"

#include "Platform/Foundation/ISO8601.h"
#include "Platform/Foundation/JSON.h"

#include <cassert>
#include <optional>

namespace quintarel {

using platform::foundation::Date;
using platform::foundation::JSON;

namespace {

// The cached number form first; any failure there falls back to the server's text form. A stamp outside
// the years the record's date texts can write (a number such as 1e300) is refused as corrupt data.
Date decodeStamp(const JSON& json) {
    const auto& stamp = json.at("systemModstamp");
    std::optional<Date> decoded;
    if (stamp.is_number()) {
        decoded = Date::fromSecondsSinceReferenceDate(stamp.get<double>());
    } else {
        decoded = platform::foundation::parseISO8601FractionalInternetDateTime(stamp.get<std::string>());
        if (!decoded) {
            throw JSON::other_error::create(501, "Data corrupted for key systemModstamp: not an internet date-time",
                                            &json);
        }
    }
    // The check follows both branches, so neither a number nor a parsed text brings in a year that
    // defaultDateText could not cut at fixed positions.
    if (!platform::foundation::isInternetDateTimeRepresentable(*decoded)) {
        throw JSON::other_error::create(501, "Data corrupted for key systemModstamp: out of range", &json);
    }
    return *decoded;
}

// "2024-03-05 10:15:30 +0000".
std::string defaultDateText(Date date) {
    // The cuts take characters 0 to 9 and 11 to 18: "2024-03-05T10:15:30Z" gives "2024-03-05" and
    // "10:15:30". They rely on a year of exactly four digits.
    auto text = platform::foundation::iso8601InternetDateTime(date);
    return text.substr(0, 10) + " " + text.substr(11, 8) + " +0000";
}

}  // namespace

PrimingRecordRepresentation::PrimingRecordRepresentation(std::string id, Date systemModstamp, std::string name,
                                                         std::string subTitle, bool status)
    : id_(std::move(id)),
      systemModstamp_(systemModstamp),
      name_(std::move(name)),
      subTitle_(std::move(subTitle)),
      status_(status) {}

std::shared_ptr<PrimingRecordRepresentation> PrimingRecordRepresentation::decode(const JSON& json) {
    auto id = json.at("id").get<std::string>();
    const auto stamp = decodeStamp(json);
    auto name = platform::foundation::decodeOptional<std::string>(json, "name");
    auto subTitle = platform::foundation::decodeOptional<std::string>(json, "subTitle");
    const auto status = platform::foundation::decodeOptional<bool>(json, "status");
    // A missing name and an empty one both become "" here and are encoded as "", so the difference
    // does not survive a round trip.
    return std::make_shared<PrimingRecordRepresentation>(std::move(id), stamp, name.value_or(""),
                                                         subTitle.value_or(""), status.value_or(false));
}

JSON PrimingRecordRepresentation::encode() const {
    return JSON{{"id", id_},
                {"systemModstamp", systemModstamp_.secondsSinceReferenceDate()},
                {"name", name_},
                {"subTitle", subTitle_},
                {"status", status_}};
}

std::string PrimingRecordRepresentation::description() const {
    return id_ + " " + name_ + " " + subTitle_ + " " + (status_ ? "true" : "false") + " at " +
           defaultDateText(systemModstamp_);
}

void to_json(JSON& json, const PrimingRecord& record) {
    // The check disappears when NDEBUG is defined, so callers must keep null entries out of the
    // lists they encode.
    assert(record);
    json = record->encode();
}

// Points `record` at a new instance instead of changing the old one, so other holders of the old
// entry see no change.
void from_json(const JSON& json, PrimingRecord& record) { record = PrimingRecordRepresentation::decode(json); }

}  // namespace quintarel
