// One field of a compact layout. Fields are shared between the layouts that hold them; only `apiName`
// changes after creation (the compact layout service rewrites a reference field into a path to the
// referenced object's name field).
//
// JSON: "apiName", "fieldType", "label", "htmlFormatted" required; "referenceTo", "relationshipName" and
// "layoutFields" (the fields of a compound component) read and written only when present.
//
// Thread safety: `apiName` may be read and written from any thread; the other fields never change.
#pragma once

#include "Hestrand/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace hestrand {

class HESTRAND_EXPORT CompactLayoutField {
public:
    CompactLayoutField(std::string apiName, std::string fieldType, std::string label,
                       std::optional<std::string> referenceTo, std::optional<std::string> relationshipName,
                       bool htmlFormatted,
                       std::optional<std::vector<std::shared_ptr<CompactLayoutField>>> layoutFields);
    CompactLayoutField(const CompactLayoutField&) = delete;
    CompactLayoutField& operator=(const CompactLayoutField&) = delete;

    // Reads the flat form. Throws nlohmann::json::exception for a missing or mistyped required member.
    static std::shared_ptr<CompactLayoutField> fromJSON(const platform::foundation::JSON& json);
    platform::foundation::JSON toJSON() const;

    std::string apiName() const;
    void setApiName(std::string apiName);
    const std::string& fieldType() const { return fieldType_; }
    const std::string& label() const { return label_; }
    const std::optional<std::string>& referenceTo() const { return referenceTo_; }
    const std::optional<std::string>& relationshipName() const { return relationshipName_; }
    bool htmlFormatted() const { return htmlFormatted_; }
    const std::optional<std::vector<std::shared_ptr<CompactLayoutField>>>& layoutFields() const {
        return layoutFields_;
    }

private:
    mutable std::mutex mutex_;
    std::string apiName_;
    const std::string fieldType_;
    const std::string label_;
    const std::optional<std::string> referenceTo_;
    const std::optional<std::string> relationshipName_;
    const bool htmlFormatted_;
    const std::optional<std::vector<std::shared_ptr<CompactLayoutField>>> layoutFields_;
};

}  // namespace hestrand
