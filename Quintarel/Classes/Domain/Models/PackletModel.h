// One page of the server's priming-records list, or the merged pages of one sync: for each object type,
// the records to keep offline, grouped under inner keys that the system carries but never interprets,
// and the token that requests the next page.
//
// A reference type: pages share record objects after a merge, and merging changes shared records in
// place.
//
// JSON (the server's page and the cached copy alike): "primingRecords" is required (an object of objects
// of arrays of records); "relayToken" is optional when decoding (null reads as none) and always written,
// none as null.
//
// Thread safety: none; the primer decodes, merges and stores models on its own executor.
#pragma once

#include "Platform/Foundation/JSONFwd.h"
#include "Quintarel/Classes/Domain/Models/PrimingRecordRepresentation.h"
#include "Quintarel/Export.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quintarel {

class QUINTAREL_EXPORT PackletModel {
public:
    // Inner key to records.
    using RecordGroups = std::map<std::string, std::vector<PrimingRecord>>;
    // Object type API name to its record groups.
    using PrimingRecords = std::map<std::string, RecordGroups>;

    PackletModel(PrimingRecords primingRecords, std::optional<std::string> relayToken);
    PackletModel(const PackletModel&) = delete;
    PackletModel& operator=(const PackletModel&) = delete;

    // Throws nlohmann::json::exception for a document of another shape or a record that does not decode.
    static std::shared_ptr<PackletModel> decode(const platform::foundation::JSON& json);
    platform::foundation::JSON encode() const;
    // The text of encode(), written record by record: a long list is never held as one JSON value.
    std::string encodedText() const;

    const PrimingRecords& primingRecords() const { return primingRecords_; }
    const std::optional<std::string>& relayToken() const { return relayToken_; }
    // The object types, in code-point order.
    std::vector<std::string> objectTypes() const;

    // Takes in `cachePacklet`, the merged model of the pages after this one: for a type both have, a
    // record whose id this page has keeps its own object and stamp and takes name, subtitle and status
    // from the later page; the later page's records whose ids this page lacks are appended under their
    // own inner keys. A type only the later pages have is taken whole (sharing its records). Neither
    // token changes. Nothing: nothing happens.
    void merge(const PackletModel* cachePacklet);

    // Takes in `laterPages`, the pages that follow this one in order, with the result of merging them
    // back to front with merge (the last into the one before it, and so on, then the whole into this
    // one), in time about linear in their records. The later pages' records pass their names on to
    // earlier ones of the same id and may end up shared with this model, so the pages are spent.
    void mergeLaterPages(const std::vector<PackletModel*>& laterPages);

    // The records of `entity` under all its inner keys, one group after another; nothing when `records`
    // is absent, empty or has no entry for the type.
    static std::optional<std::vector<PrimingRecord>> allRecordRepresentations(const PrimingRecords* records,
                                                                              const std::string& entity);

    // For each of `recordReps` in order, the first not yet matched record of this model's `entity` with
    // the same id takes its name, subtitle and status; the stamp never changes. Ids without a match are
    // skipped.
    void updatePrimingRecords(const std::string& entity, const std::vector<PrimingRecord>& recordReps);

private:
    void appendUnmatched(const std::string& entity, const RecordGroups& later);
    // One type's part of mergeLaterPages; `groups` holds that type's groups of each page having it, in
    // page order, this page's first when it has the type.
    void mergeTypeOfPages(const std::string& entity, const std::vector<RecordGroups*>& groups);

    PrimingRecords primingRecords_;
    std::optional<std::string> relayToken_;
};

}  // namespace quintarel
