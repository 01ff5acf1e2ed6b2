#include "Quintarel/Classes/Domain/Models/PackletModel.h"

#include "Platform/Foundation/JSON.h"
#include "Quintarel/Classes/Domain/Models/UnmatchedById.h"

#include <string_view>
#include <unordered_set>

namespace quintarel {

PackletModel::PackletModel(PrimingRecords primingRecords, std::optional<std::string> relayToken)
    : primingRecords_(std::move(primingRecords)), relayToken_(std::move(relayToken)) {}

namespace {

// Refuses the array-of-pairs form that the JSON library would also read as a map.
const platform::foundation::JSON& requireObject(const platform::foundation::JSON& json) {
    if (!json.is_object()) {
        throw platform::foundation::JSON::type_error::create(302, "primingRecords needs objects", &json);
    }
    return json;
}

}  // namespace

std::shared_ptr<PackletModel> PackletModel::decode(const platform::foundation::JSON& json) {
    PrimingRecords records;
    for (const auto& [type, groups] : requireObject(json.at("primingRecords")).items()) {
        records.emplace(type, requireObject(groups).get<RecordGroups>());
    }
    return std::make_shared<PackletModel>(std::move(records),
                                          platform::foundation::decodeOptional<std::string>(json, "relayToken"));
}

platform::foundation::JSON PackletModel::encode() const {
    platform::foundation::JSON json{{"primingRecords", primingRecords_}};
    json["relayToken"] = relayToken_ ? platform::foundation::JSON(*relayToken_) : platform::foundation::JSON(nullptr);
    return json;
}

std::string PackletModel::encodedText() const {
    platform::foundation::JSONTextWriter writer;
    writer.beginObject();
    writer.key("primingRecords");
    writer.beginObject();
    for (const auto& [type, groups] : primingRecords_) {
        writer.key(type);
        writer.beginObject();
        for (const auto& [key, records] : groups) {
            writer.key(key);
            writer.beginArray();
            for (const auto& record : records) writer.value(record);
            writer.endArray();
        }
        writer.endObject();
    }
    writer.endObject();
    writer.key("relayToken");
    writer.value(relayToken_ ? platform::foundation::JSON(*relayToken_) : platform::foundation::JSON(nullptr));
    writer.endObject();
    return writer.take();
}

std::vector<std::string> PackletModel::objectTypes() const {
    std::vector<std::string> types;
    for (const auto& [type, groups] : primingRecords_) types.push_back(type);
    return types;
}

void PackletModel::merge(const PackletModel* cachePacklet) {
    if (!cachePacklet) return;
    for (const auto& [type, groups] : cachePacklet->primingRecords_) {
        const std::optional<std::vector<PrimingRecord>> later = allRecordRepresentations(&cachePacklet->primingRecords_, type);
        if (primingRecords_.contains(type) && later) {
            updatePrimingRecords(type, *later);
            appendUnmatched(type, groups);
        } else {
            primingRecords_[type] = groups;
        }
    }
}

void PackletModel::appendUnmatched(const std::string& entity, const RecordGroups& later) {
    std::unordered_set<std::string_view> ids;
    for (const auto& [key, records] : primingRecords_[entity]) {
        for (const PrimingRecord& record : records) ids.insert(record->id());
    }
    for (const auto& [key, records] : later) {
        for (const PrimingRecord& record : records) {
            if (!ids.contains(record->id())) primingRecords_[entity][key].push_back(record);
        }
    }
}

std::optional<std::vector<PrimingRecord>> PackletModel::allRecordRepresentations(const PrimingRecords* records,
                                                                                 const std::string& entity) {
    if (!records) return std::nullopt;
    auto groups = records->find(entity);
    if (groups == records->end()) return std::nullopt;
    std::vector<PrimingRecord> all;
    for (const auto& [key, list] : groups->second) all.insert(all.end(), list.begin(), list.end());
    return all;
}

void PackletModel::updatePrimingRecords(const std::string& entity, const std::vector<PrimingRecord>& recordReps) {
    const std::optional<std::vector<PrimingRecord>> records = allRecordRepresentations(&primingRecords_, entity);
    if (!records) return;
    // Each update goes to the first record of its id that no earlier update went to.
    UnmatchedById unmatched(*records, [](const PrimingRecord& record) -> const std::string& { return record->id(); });
    for (const PrimingRecord& update : recordReps) {
        const auto place = unmatched.take(update->id());
        if (!place) continue;
        const PrimingRecord& match = (*records)[*place];
        if (match != update) {
            match->setName(update->name());
            match->setSubTitle(update->subTitle());
            match->setStatus(update->status());
        }
    }
}

}  // namespace quintarel
