// One entry of the server's priming-records list: a record the server wants kept on the device, with
// the time it last changed on the server and, when the server gives them, a display name, a secondary
// text and a status flag.
//
// A reference type: one instance is shared by the response document, the delta lists and the priming
// chunks that hold it, and a change made through one holder is seen by all; equality is identity, so
// code that matches entries compares `id` and `systemModstamp` itself. Entries order by
// `systemModstamp` alone.
//
// JSON: {"id", "systemModstamp", "name", "subTitle", "status"}. Decoding reads the stamp as a number of
// seconds since 2001-01-01 (the cached form) or else as an internet date-time text with fractional
// seconds (the server's form), and refuses a stamp outside the years 0...9999 in either form; "name" and
// "subTitle" default to "" and "status" to false when missing or null. Encoding writes all five keys, the
// stamp as a number. A decoding failure throws nlohmann::json::exception, which ends the decoding of the
// enclosing document.
//
// Thread safety: none; the primer changes entries from its own executor only.
#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/JSONFwd.h"
#include "Quintarel/Export.h"

#include <memory>
#include <string>

namespace quintarel {

class QUINTAREL_EXPORT PrimingRecordRepresentation {
public:
    PrimingRecordRepresentation(std::string id, platform::foundation::Date systemModstamp, std::string name,
                                std::string subTitle, bool status);
    PrimingRecordRepresentation(const PrimingRecordRepresentation&) = delete;
    PrimingRecordRepresentation& operator=(const PrimingRecordRepresentation&) = delete;

    // Throws nlohmann::json::exception for a missing or mistyped "id" or "systemModstamp", a stamp text
    // that does not parse, a stamp outside the years 0...9999, or a mistyped optional member.
    static std::shared_ptr<PrimingRecordRepresentation> decode(const platform::foundation::JSON& json);
    platform::foundation::JSON encode() const;

    const std::string& id() const { return id_; }
    platform::foundation::Date systemModstamp() const { return systemModstamp_; }
    const std::string& name() const { return name_; }
    const std::string& subTitle() const { return subTitle_; }
    bool status() const { return status_; }

    void setSystemModstamp(platform::foundation::Date systemModstamp) { systemModstamp_ = systemModstamp; }
    void setName(std::string name) { name_ = std::move(name); }
    void setSubTitle(std::string subTitle) { subTitle_ = std::move(subTitle); }
    void setStatus(bool status) { status_ = status; }

    bool operator<(const PrimingRecordRepresentation& other) const { return systemModstamp_ < other.systemModstamp_; }
    bool operator>(const PrimingRecordRepresentation& other) const { return other < *this; }
    bool operator<=(const PrimingRecordRepresentation& other) const { return !(other < *this); }
    bool operator>=(const PrimingRecordRepresentation& other) const { return !(*this < other); }

    // For logs: id, name, subTitle, "true"/"false", then " at " and the stamp as
    // "2024-03-05 10:15:30 +0000".
    std::string description() const;

private:
    const std::string id_;
    platform::foundation::Date systemModstamp_;
    std::string name_;
    std::string subTitle_;
    bool status_;
};

using PrimingRecord = std::shared_ptr<PrimingRecordRepresentation>;

// Coding of shared entries, for documents that hold lists of them. REQUIRES (to_json): `record` is set.
QUINTAREL_EXPORT void to_json(platform::foundation::JSON& json, const PrimingRecord& record);
QUINTAREL_EXPORT void from_json(const platform::foundation::JSON& json, PrimingRecord& record);

}  // namespace quintarel
