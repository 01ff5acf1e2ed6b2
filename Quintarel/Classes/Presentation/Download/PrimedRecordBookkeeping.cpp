/*
 * Applies each primed chunk's notes to the per-type lists, looks those notes up by record name,
 * orders the object types and trims lists for a delta sync. A looked-up answer becomes dated
 * notes, which keepPrimedRecords stores as a type's first list or hands to mergeInto.
 * mergePrimedRecords runs the same merge on a copy without an index. A NoteIndex describes one
 * list at one moment, so it has to go along with each merge into that list; otherwise older notes
 * may go unreplaced.
 */
#include "Quintarel/Classes/Presentation/Download/PrimedRecordBookkeeping.h"

#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Foundation/ISO8601.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelError.h"

#include <iterator>
#include <set>
#include <unordered_map>

namespace quintarel::bookkeeping {

using platform::foundation::makeError;
using ModelsResult = platform::foundation::Result<std::vector<PrimedRecordModel>>;

std::vector<PrimedRecordModel> dastrelRecordModelsToPrimedRecordModels(const std::vector<DastrelRecordModel>& dastrelRecords) {
    std::vector<PrimedRecordModel> models;
    models.reserve(dastrelRecords.size());
    for (const auto& record : dastrelRecords) {
        const auto date = platform::foundation::parseISO8601FractionalInternetDateTime(record.systemModstamp);
        if (!date) continue;
        models.push_back({record.id, record.fields.name.value, record.fields.subTitle.value, *date});
    }
    return models;
}

namespace {

// Sorting, the sorted checks and the merge all have to use this one order, since mergeSortedRun
// searches both inputs by it.
const auto newerNote = [](const PrimedRecordModel& a, const PrimedRecordModel& b) { return a > b; };

std::size_t idHash(const std::string& id) { return std::hash<std::string>{}(id); }

}  // namespace

NoteIndex noteIndex(const PrimedRecordList& notes) {
    NoteIndex index;
    for (const auto& note : notes) ++index.counts[idHash(note.id)];
    index.sorted = std::is_sorted(notes.begin(), notes.end(), newerNote);
    return index;
}

namespace {

// Merges `fresh` into `notes` in place, as mergePrimedRecords orders them.
void mergeInto(PrimedRecordList& notes, std::vector<PrimedRecordModel> fresh, NoteIndex* index) {
    // Without an index, every fresh id is looked for in the list and sortedness is checked again.
    auto* counts = index ? &index->counts : nullptr;
    // Each fresh note replaces the first older note of its id still there.
    std::unordered_map<std::string, std::size_t> replacing;
    // Counts how many older notes each id may replace: two fresh notes of id "a" against three
    // older ones remove the first two and leave the third. A hash missing from the index proves
    // the id absent; a shared hash only adds an entry that matches nothing.
    for (const auto& note : fresh)
        if (!counts || counts->contains(idHash(note.id))) ++replacing[note.id];
    if (!replacing.empty()) {
        const auto kept = std::remove_if(notes.begin(), notes.end(), [&](const PrimedRecordModel& old) {
            const auto found = replacing.find(old.id);
            if (found == replacing.end() || found->second == 0) return false;
            --found->second;
            if (counts) {
                // A count that reaches zero is erased, because the test above takes a present key
                // to mean that a note may exist.
                if (const auto count = counts->find(idHash(old.id)); count != counts->end() && --count->second == 0)
                    counts->erase(count);
            }
            return true;
        });
        notes.erase(kept, notes.end());
    }
    // Counted only after the scan; earlier, every fresh id would seem present in the list and
    // force a scan.
    if (counts)
        for (const auto& note : fresh) ++(*counts)[idHash(note.id)];
    // Removing notes keeps a sorted list sorted.
    if (!(index && index->sorted) && !std::is_sorted(notes.begin(), notes.end(), newerNote))
        std::stable_sort(notes.begin(), notes.end(), newerNote);
    // Already true of the older notes here, and the merge below keeps it true.
    if (index) index->sorted = true;
    // Fresh notes go before older notes of the same date.
    std::stable_sort(fresh.begin(), fresh.end(), newerNote);
    detail::mergeSortedRun(notes, std::move(fresh), newerNote, /*runFirstOnTies=*/true);
}

}  // namespace

PrimedRecordList mergePrimedRecords(const PrimedRecordList& recordsForEntity,
                                    const std::vector<PrimedRecordModel>& primedRecordModels) {
    auto merged = recordsForEntity;
    mergeInto(merged, primedRecordModels, nullptr);
    return merged;
}

void lookUpPrimedRecordModels(const std::shared_ptr<const RecordNameDastrelExecuting>& lookup,
                              const std::shared_ptr<tessaline::Logger>& logger, const std::string& entityType,
                              const std::vector<PrimingRecord>& records,
                              std::function<void(ModelsResult)> completion) {
    // Captures the logger by value, since the lookup may answer after this call has returned.
    auto noData = [logger] {
        if (logger) logger->log("No primed data from Dastrel", tessaline::LogLevel::warning);
        return ModelsResult::failure(makeError(QuintarelError::noDastrelData()));
    };
    if (!lookup) {
        completion(noData());
        return;
    }
    std::vector<tessaline::Record> destinations;
    destinations.reserve(records.size());
    for (const auto& record : records) destinations.emplace_back(record->id(), entityType, std::nullopt, std::nullopt);
    auto done = platform::dispatch::OnceCallback<void(ModelsResult)>(std::move(completion)).share();
    lookup->getRecordNames(entityType, destinations, [done, noData](auto answer) {
        done(answer ? ModelsResult::success(dastrelRecordModelsToPrimedRecordModels(*answer)) : noData());
    });
}

void keepPrimedRecords(PrimedRecordMap& records, const std::string& entityType,
                       std::vector<PrimedRecordModel> primedRecordModels, NoteIndex* index) {
    const auto existing = records.find(entityType);
    if (existing == records.end()) {
        PrimedRecordList notes(std::make_move_iterator(primedRecordModels.begin()),
                               std::make_move_iterator(primedRecordModels.end()));
        // Must run before the list is moved away. The first chunk may be unsorted, which leaves
        // `sorted` false, so the next merge sorts the list first. Notes sharing an id within this
        // chunk all stay.
        if (index) *index = noteIndex(notes);
        records.emplace(entityType, std::move(notes));
        return;
    }
    mergeInto(existing->second.edit(), std::move(primedRecordModels), index);
}

std::vector<std::string> primingOrder(std::vector<std::string> objectTypes) {
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(objectTypes.size());
    // The composed form serves only as the sort key; the name is returned exactly as it was given.
    for (auto& type : objectTypes) keyed.emplace_back(platform::foundation::normalizedNFC(type), std::move(type));
    // std::string compares bytes as unsigned, which for UTF-8 matches code-point order. Names with
    // the same composed form keep their given order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> ordered;
    ordered.reserve(keyed.size());
    for (auto& entry : keyed) ordered.push_back(std::move(entry.second));
    return ordered;
}

void retainDelta(PrimedRecordMap& records, const std::vector<ObjectDelta>& deltas) {
    for (const auto& delta : deltas) {
        const auto primed = records.find(delta.objectType);
        if (primed == records.end()) continue;
        // Ids in recordsToAdd are not listed, so a note already held under one is dropped until
        // its chunk is named. Updated records keep their old note until the merge replaces it.
        std::set<std::string> listed;
        for (const auto& record : delta.recordsToKeep) listed.insert(record->id());
        for (const auto& record : delta.recordsToUpdate) listed.insert(record->id());
        // When nothing is listed the type keeps an empty list, so its next chunk is merged rather
        // than stored as a first list. No NoteIndex is adjusted here, so one built earlier no
        // longer matches.
        std::erase_if(primed->second.edit(), [&](const auto& note) { return !listed.contains(note.id); });
    }
}

}  // namespace quintarel::bookkeeping
