// The one record type of the native components: list rows, record rows, record displays, swipe-action
// sheets and draft screens show records in this form, whichever store they came from.
//
// A record carries its identity (id and object type), an optional icon, the columns to display, its
// field values and an optional map from display roles ("mainField", "subField1", ...) to field names.
// `fields` comes in one of two shapes:
//   nested: each field name maps to an object whose "value" holds the value; a relationship's "value" is
//           a record object whose "fields" holds the related record's fields in the same shape;
//   flat:   each field name maps straight to its value (the parsed texts of a list row).
// getValueForFieldAPI reads the nested shape, getValueForMappedField the flat one through `fieldmap`.
//
// Equality compares identity and icon only (recordId, objectType, iconUrl, iconColor): two records with
// different values but the same identity compare equal, so a list keeps a row while its values change.
//
// JSON form: {"recordId", "objectType", "iconUrl", "iconColor", "displayFields", "fields", "fieldmap"}
// (this order when written; "fieldmap" all lower case). Absent optionals are written as null.
//
// Copies share the display columns, fields and field map, which never change once the record is made, so
// copying a record costs a few small strings; lists copy records often.
//
// Thread safety: a value type; copies that share contents may be used on different threads.
#pragma once

#include "Kestrimo/UVM/CodingPath.h"
#include "Kestrimo/UVM/FreeJSONValue.h"
#include "Platform/Foundation/JSONFwd.h"
#include "Ravensel/Export.h"
#include "Ravensel/Providers/DataProvider/Models/ListDisplayColumns.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravensel {

class RAVENSEL_EXPORT RecordRepresentation {
public:
    RecordRepresentation(std::string recordId, std::string objectType, std::optional<std::string> iconUrl,
                         std::optional<std::string> iconColor, std::vector<ListDisplayColumns> displayFields,
                         kestrimo::FreeJSONObject fields, std::optional<std::map<std::string, std::string>> fieldmap);

    // Reads the JSON form. "recordId" and "objectType" (texts), "displayFields" (a list of columns) and
    // "fields" (an object, read as free JSON: null members are left out) are required: a missing, null or
    // mistyped one throws kestrimo::DecodingError. "iconUrl" and "iconColor" are kept when they are
    // texts and "fieldmap" when it is an object of texts; otherwise (missing, null, another type) absent.
    static RecordRepresentation fromJSON(const platform::foundation::JSON& value, const kestrimo::CodingPath& path);
    // The JSON form, its members in the order above. Throws kestrimo::EncodingError ("Invalid JSON value")
    // when `fields` holds a host object.
    platform::foundation::OrderedJSON toJSON() const;

    const std::string& recordId() const { return recordId_; }
    const std::string& objectType() const { return objectType_; }
    const std::optional<std::string>& iconUrl() const { return iconUrl_; }
    void setIconUrl(std::optional<std::string> iconUrl) { iconUrl_ = std::move(iconUrl); }
    const std::optional<std::string>& iconColor() const { return iconColor_; }
    void setIconColor(std::optional<std::string> iconColor) { iconColor_ = std::move(iconColor); }
    const std::vector<ListDisplayColumns>& displayFields() const { return contents().displayFields; }
    const kestrimo::FreeJSONObject& fields() const { return contents().fields; }
    const std::optional<std::map<std::string, std::string>>& fieldmap() const { return contents().fieldmap; }

    // The value at a dotted field path in the nested shape ("Owner.Name"): each component's entry must be
    // an object with a "value"; a "value" that is a record object (one with a "fields" object) leads on
    // to the next component. The first plain "value" found is the result, even when components remain.
    // Nothing when an entry or its "value" is missing, or when the path ends on a related record.
    std::optional<kestrimo::FreeJSONValue> getValueForFieldAPI(std::string_view path) const;
    // When `fieldmap` maps `key` to a field name: that entry of `fields` as stored (flat shape), or
    // nothing when `fields` lacks it. Otherwise getValueForFieldAPI(key).
    std::optional<kestrimo::FreeJSONValue> getValueForMappedField(std::string_view key) const;

    // Equal when recordId, objectType, iconUrl and iconColor are equal (absent equals only absent).
    bool operator==(const RecordRepresentation& other) const;
    // Equal and with the same display columns, fields and field map: the same record showing the same
    // values (copies of one record share them, so that case costs no comparison of the values).
    bool hasSameValues(const RecordRepresentation& other) const;

private:
    std::string recordId_;
    std::string objectType_;
    std::optional<std::string> iconUrl_;
    std::optional<std::string> iconColor_;
    struct Contents {
        std::vector<ListDisplayColumns> displayFields;
        kestrimo::FreeJSONObject fields;
        std::optional<std::map<std::string, std::string>> fieldmap;
    };
    // The shared contents; empty ones for a record that was moved from.
    const Contents& contents() const;

    std::shared_ptr<const Contents> contents_;
};

}  // namespace ravensel
