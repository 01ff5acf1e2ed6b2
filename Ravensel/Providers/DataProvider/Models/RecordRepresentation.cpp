/*
 * Reads, writes, searches and compares records. Identity and icon are held by the record itself,
 * while columns, field values and field map sit in one constant block that copies share; code here
 * reaches that block through contents(), which also covers a record without one. Decoding is
 * strict for the members a record cannot do without and lenient for icon and field map. Lookup by
 * display role tries the field map first and falls back to walking a dotted path.
 */
#include "Ravensel/Providers/DataProvider/Models/RecordRepresentation.h"

#include "Kestrimo/UVM/FreeJSONCoding.h"
#include "Kestrimo/UVM/JSONReading.h"
#include "Platform/Foundation/JSON.h"

namespace ravensel {

namespace jr = kestrimo::jsonreading;
using kestrimo::FreeJSONObject;
using kestrimo::FreeJSONValue;
using platform::foundation::JSON;
using platform::foundation::OrderedJSON;

namespace {

// Missing, null and mistyped members all give nothing, so a bad icon never fails the record.
std::optional<std::string> lenientString(const JSON& object, const std::string& key) {
    const JSON* member = jr::member(object, key);
    if (member == nullptr || !member->is_string()) return std::nullopt;
    return member->get<std::string>();
}

// An object whose members are all texts; anything else gives nothing.
std::optional<std::map<std::string, std::string>> lenientTextMap(const JSON& object, const std::string& key) {
    const JSON* member = jr::member(object, key);
    if (member == nullptr || !member->is_object()) return std::nullopt;
    std::map<std::string, std::string> map;
    for (const auto& [name, value] : member->items()) {
        // One value that is not a text discards the whole map, entries already copied included:
        // {"mainField": "Name", "subField1": 3} reads as no map.
        if (!value.is_string()) return std::nullopt;
        map.emplace(name, value.get<std::string>());
    }
    return map;
}

std::vector<ListDisplayColumns> readDisplayFields(const JSON& object, const kestrimo::CodingPath& path) {
    const auto listPath = jr::appending(path, "displayFields");
    const auto& list = jr::expectArray(jr::requiredMember(object, "displayFields", path), listPath);
    std::vector<ListDisplayColumns> columns;
    for (std::size_t index = 0; index < list.size(); ++index) {
        columns.push_back(ListDisplayColumns::fromJSON(list[index], jr::appending(listPath, index)));
    }
    return columns;
}

OrderedJSON optionalJSON(const std::optional<std::string>& text) {
    return text ? OrderedJSON(*text) : OrderedJSON(nullptr);
}

}  // namespace

// The block is const once made. The setters change only the icon members outside it, so changing
// one copy's icon leaves the other copies as they were.
RecordRepresentation::RecordRepresentation(std::string recordId, std::string objectType,
                                           std::optional<std::string> iconUrl, std::optional<std::string> iconColor,
                                           std::vector<ListDisplayColumns> displayFields, FreeJSONObject fields,
                                           std::optional<std::map<std::string, std::string>> fieldmap)
    : recordId_(std::move(recordId)),
      objectType_(std::move(objectType)),
      iconUrl_(std::move(iconUrl)),
      iconColor_(std::move(iconColor)),
      contents_(std::make_shared<const Contents>(
          Contents{std::move(displayFields), std::move(fields), std::move(fieldmap)})) {}

const RecordRepresentation::Contents& RecordRepresentation::contents() const {
    static const Contents empty;
    return contents_ ? *contents_ : empty;
}

RecordRepresentation RecordRepresentation::fromJSON(const JSON& value, const kestrimo::CodingPath& path) {
    const auto& object = jr::expectObject(value, path);
    auto recordId = jr::requiredString(object, "recordId", path);
    auto objectType = jr::requiredString(object, "objectType", path);
    auto iconUrl = lenientString(object, "iconUrl");
    auto iconColor = lenientString(object, "iconColor");
    auto displayFields = readDisplayFields(object, path);
    auto fields = kestrimo::FreeJSONCoding::decodeObject(object, "fields", path);
    return RecordRepresentation(std::move(recordId), std::move(objectType), std::move(iconUrl), std::move(iconColor),
                                std::move(displayFields), std::move(fields), lenientTextMap(object, "fieldmap"));
}

OrderedJSON RecordRepresentation::toJSON() const {
    // The ordered object keeps insertion order, so the sequence of assignments below is the
    // written order.
    OrderedJSON object = OrderedJSON::object();
    object["recordId"] = recordId_;
    object["objectType"] = objectType_;
    object["iconUrl"] = optionalJSON(iconUrl_);
    object["iconColor"] = optionalJSON(iconColor_);
    OrderedJSON columns = OrderedJSON::array();
    for (const auto& column : contents().displayFields) columns.push_back(column.toJSON());
    object["displayFields"] = std::move(columns);
    // The fields are a map: their own members need no order.
    object["fields"] = kestrimo::FreeJSONCoding::encodeObject(contents().fields, jr::appending(kestrimo::CodingPath(), "fields"));
    object["fieldmap"] = contents().fieldmap ? OrderedJSON(*contents().fieldmap) : OrderedJSON(nullptr);
    return object;
}

// Follows one component per turn. For "Owner.Name" the first turn finds the dot at 5, reads
// "Owner" and moves `current` to the related record's fields and `start` to 6; the second reads
// "Name", finds a plain value and returns it.
std::optional<FreeJSONValue> RecordRepresentation::getValueForFieldAPI(std::string_view path) const {
    const FreeJSONObject* current = &contents().fields;
    std::size_t start = 0;
    while (true) {
        const auto dot = path.find('.', start);
        const bool last = dot == std::string_view::npos;
        // `start` is at most the path's length, so substr does not throw. A trailing dot gives an
        // empty last component, which is looked up like any other name.
        const std::string component(path.substr(start, last ? std::string_view::npos : dot - start));
        auto entry = current->find(component);
        if (entry == current->end() || entry->second.objectValue() == nullptr) return std::nullopt;
        const auto& wrapper = *entry->second.objectValue();
        auto value = wrapper.find("value");
        if (value == wrapper.end()) return std::nullopt;
        const FreeJSONObject* related = nullptr;
        if (const auto* record = value->second.objectValue()) {
            auto relatedFields = record->find("fields");
            if (relatedFields != record->end()) related = relatedFields->second.objectValue();
        }
        // Tested before `last`, so "Name.First" gives the value of Name when that is plain. An
        // object without a "fields" object also counts as plain and is returned whole.
        if (related == nullptr) return value->second;
        if (last) return std::nullopt;
        current = related;
        start = dot + 1;
    }
}

std::optional<FreeJSONValue> RecordRepresentation::getValueForMappedField(std::string_view key) const {
    if (contents().fieldmap) {
        if (auto mapped = contents().fieldmap->find(std::string(key)); mapped != contents().fieldmap->end()) {
            // The mapped name is looked up as one key: a dot in it is not followed. A key that is
            // mapped but has no entry gives nothing and does not fall back to the path lookup.
            auto entry = contents().fields.find(mapped->second);
            if (entry == contents().fields.end()) return std::nullopt;
            return entry->second;
        }
    }
    return getValueForFieldAPI(key);
}

bool RecordRepresentation::operator==(const RecordRepresentation& other) const {
    return recordId_ == other.recordId_ && objectType_ == other.objectType_ && iconUrl_ == other.iconUrl_ &&
           iconColor_ == other.iconColor_;
}

bool RecordRepresentation::hasSameValues(const RecordRepresentation& other) const {
    // Needed even when the contents are shared, because a copy's icon may have been changed since.
    if (!(*this == other)) {
        return false;
    }
    if (contents_ == other.contents_) {
        return true;
    }
    const Contents& mine = contents();
    const Contents& theirs = other.contents();
    return mine.displayFields == theirs.displayFields && mine.fields == theirs.fields &&
           mine.fieldmap == theirs.fieldmap;
}

}  // namespace ravensel
