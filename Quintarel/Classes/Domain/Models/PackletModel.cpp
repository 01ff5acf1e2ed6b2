#include "Quintarel/Classes/Domain/Models/PackletModel.h"

#include "Platform/Foundation/JSON.h"
#include "Quintarel/Classes/Domain/Models/UnmatchedById.h"

#include <string_view>
#include <unordered_map>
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

namespace {

// One page's records of one type by id, each id's in the order a merge meets them: by inner key, then
// by place.
using RecordsById = std::unordered_map<std::string_view, std::vector<PrimingRecord>>;

RecordsById recordsById(const PackletModel::RecordGroups& groups) {
    RecordsById byId;
    for (const auto& [key, records] : groups) {
        for (const PrimingRecord& record : records) byId[record->id()].push_back(record);
    }
    return byId;
}

// The n-th of `earlier` takes name, subtitle and status from the n-th of `later`, as far as both go.
void takeNames(const std::vector<PrimingRecord>& earlier, const std::vector<PrimingRecord>& later) {
    for (std::size_t n = 0; n < earlier.size() && n < later.size(); ++n) {
        if (earlier[n] == later[n]) continue;
        earlier[n]->setName(later[n]->name());
        earlier[n]->setSubTitle(later[n]->subTitle());
        earlier[n]->setStatus(later[n]->status());
    }
}

// Back to front, each page's records of an id take their names from those of the next page that has
// the id: the records of that id the merged later pages hold, already named from the pages after.
void passNamesBack(const std::vector<PackletModel::RecordGroups*>& pages) {
    RecordsById next;
    for (auto page = pages.rbegin(); page != pages.rend(); ++page) {
        for (auto& [id, records] : recordsById(**page)) {
            auto [later, added] = next.try_emplace(id);
            if (!added) takeNames(records, later->second);
            later->second = std::move(records);
        }
    }
}

}  // namespace

void PackletModel::mergeLaterPages(const std::vector<PackletModel*>& laterPages) {
    std::map<std::string, std::vector<RecordGroups*>> pagesOfType;
    for (auto& [type, groups] : primingRecords_) pagesOfType[type].push_back(&groups);
    for (PackletModel* page : laterPages) {
        for (auto& [type, groups] : page->primingRecords_) pagesOfType[type].push_back(&groups);
    }
    for (const auto& [type, groups] : pagesOfType) mergeTypeOfPages(type, groups);
}

// A record stays when no earlier page has its id (repeats within its own page stay too), appended
// under its inner key after the records of the pages before; the first page's groups stay as they are,
// empty ones included, and a later page's key appears only with a record.
void PackletModel::mergeTypeOfPages(const std::string& entity, const std::vector<RecordGroups*>& groups) {
    passNamesBack(groups);
    RecordGroups& merged = primingRecords_[entity];
    if (groups.front() != &merged) merged = *groups.front();
    std::unordered_set<std::string_view> seen;
    for (std::size_t page = 0; page < groups.size(); ++page) {
        if (page > 0) {
            for (const auto& [key, records] : *groups[page]) {
                for (const PrimingRecord& record : records) {
                    if (!seen.contains(record->id())) merged[key].push_back(record);
                }
            }
        }
        for (const auto& [key, records] : *groups[page]) {
            for (const PrimingRecord& record : records) seen.insert(record->id());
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
