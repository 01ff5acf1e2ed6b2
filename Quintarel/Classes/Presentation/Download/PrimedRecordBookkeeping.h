// The rules by which the primer keeps what it has primed, per object type: primed records (notes with
// name, secondary text and date), primed identifiers (id and stamp), the order in which object types
// are primed and which notes a delta sync keeps.
//
// Recording one primed chunk takes two steps: lookUpPrimedRecordModels asks the record-name lookup for
// the chunk's notes; on success the primer, back on its own executor, calls keepIdentifiers and
// keepPrimedRecords. A failed lookup changes nothing.
//
// Thread safety: pure functions over the caller's values; the primer calls them from its own serial
// executor.
#pragma once

#include "Quintarel/Classes/Domain/Models/DastrelRecordModel.h"
#include "Quintarel/Classes/Domain/Models/PrimedRecordModel.h"
#include "Quintarel/Classes/Domain/Models/PrimingRecordRepresentation.h"
#include "Quintarel/Classes/Domain/Models/SharedPrimedRecordList.h"
#include "Quintarel/Classes/Presentation/Download/ObjectDelta.h"
#include "Quintarel/Classes/Services/RecordNameDastrelExecuting.h"
#include "Quintarel/Export.h"
#include "Platform/Foundation/Result.h"
#include "Tessaline/Logger.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace quintarel {

using PrimedRecordMap = std::map<std::string, SharedPrimedRecordList>;

namespace bookkeeping {

namespace detail {

// Merges `run` into `list`, both sorted by `before`, as a stable sort of the two joined would order
// them: the list first when `runFirstOnTies` is false, else the run first. Only the list's entries
// from the place of the run's first one on are moved, so a run that goes in at one end costs its own
// size.
template <class List, class Run, class Before>
void mergeSortedRun(List& list, Run run, Before before, bool runFirstOnTies) {
    if (run.empty()) return;
    const auto placeOf = [&](auto first, const auto& entry) {
        return runFirstOnTies ? std::lower_bound(first, list.end(), entry, before)
                              : std::upper_bound(first, list.end(), entry, before);
    };
    const auto from = placeOf(list.begin(), run.front());
    if (placeOf(from, run.back()) == from) {
        // No entry of the list falls between the run's: it goes in whole.
        list.insert(from, std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
        return;
    }
    Run tail(std::make_move_iterator(from), std::make_move_iterator(list.end()));
    list.erase(from, list.end());
    const auto runBegin = std::make_move_iterator(run.begin());
    const auto runEnd = std::make_move_iterator(run.end());
    const auto tailBegin = std::make_move_iterator(tail.begin());
    const auto tailEnd = std::make_move_iterator(tail.end());
    if (runFirstOnTies) {
        std::merge(runBegin, runEnd, tailBegin, tailEnd, std::back_inserter(list), before);
    } else {
        std::merge(tailBegin, tailEnd, runBegin, runEnd, std::back_inserter(list), before);
    }
}

}  // namespace detail

// One note per record, in order: id, name, subtitle and the stamp read as an internet date-time with
// fractional seconds. A record whose stamp does not read that way is left out (every note carries a
// date, since lists are sorted by it).
QUINTAREL_EXPORT std::vector<PrimedRecordModel> dastrelRecordModelsToPrimedRecordModels(
    const std::vector<DastrelRecordModel>& dastrelRecords);

// What a pass knows of one type's list between its chunks, so that keeping a chunk costs about the
// chunk's size: how many notes carry an id of each hash (std::hash of the id; a chunk of ids whose
// hashes the list lacks needs no scan for older notes to replace, while a hash shared by another id only
// costs that scan) and whether the list is sorted newest first. Keyed by hash rather than by id text, so
// that the index of a large list is a fraction of the list's own size.
struct QUINTAREL_EXPORT NoteIndex {
    std::unordered_map<std::size_t, std::size_t> counts;
    bool sorted = false;
};
QUINTAREL_EXPORT NoteIndex noteIndex(const PrimedRecordList& notes);

// Each new note replaces the first older note of the same id (only that one); the new notes go in
// front, in their order, and the whole list is sorted stably newest first (on equal dates the new
// notes stay before the older ones).
QUINTAREL_EXPORT PrimedRecordList mergePrimedRecords(const PrimedRecordList& recordsForEntity,
                                                     const std::vector<PrimedRecordModel>& primedRecordModels);

// The notes of one primed chunk of `entityType` through `lookup` (records as destinations of that type,
// in the chunk's order). Without a lookup or without an answer, logs the warning
// "No primed data from Dastrel" (when there is a logger) and fails with QuintarelError::noDastrelData.
// `completion` runs exactly once, on the thread the lookup answers on.
QUINTAREL_EXPORT void lookUpPrimedRecordModels(
    const std::shared_ptr<const RecordNameDastrelExecuting>& lookup, const std::shared_ptr<tessaline::Logger>& logger,
    const std::string& entityType, const std::vector<PrimingRecord>& records,
    std::function<void(platform::foundation::Result<std::vector<PrimedRecordModel>>)> completion);

// Keeps a chunk's notes: merged into the type's list in place when it has one (even empty), else
// stored as given, unsorted. `index`, when given, describes the type's list (noteIndex of it) and is
// kept current; an id it lacks is taken to be absent from the list.
QUINTAREL_EXPORT void keepPrimedRecords(PrimedRecordMap& records, const std::string& entityType,
                                        std::vector<PrimedRecordModel> primedRecordModels,
                                        NoteIndex* index = nullptr);

// Keeps a chunk's identifiers (made by `makeIdentifier(id, stamp)` from the entries, in order):
// appended to the type's list when it has one (even empty; nothing is removed), and the whole list
// sorted stably latest stamp first. `Identifier` orders by its stamp with `>`. `listSorted`, when
// given and true, vouches that the list is sorted so; it is set once the list is.
template <class List, class MakeIdentifier>
void keepIdentifiers(std::map<std::string, List>& identifiers, const std::string& entityType,
                     const std::vector<PrimingRecord>& records, MakeIdentifier makeIdentifier,
                     bool* listSorted = nullptr) {
    using Identifier = typename List::value_type;
    const auto later = [](const Identifier& a, const Identifier& b) { return a > b; };
    auto& list = identifiers[entityType];
    std::vector<Identifier> chunk;
    chunk.reserve(records.size());
    for (const auto& record : records) chunk.push_back(makeIdentifier(record->id(), record->systemModstamp()));
    if (chunk.empty()) return;
    const bool sorted = (listSorted && *listSorted) || std::is_sorted(list.begin(), list.end(), later);
    if (listSorted) *listSorted = true;
    if (!sorted) {
        list.insert(list.end(), std::make_move_iterator(chunk.begin()), std::make_move_iterator(chunk.end()));
        std::stable_sort(list.begin(), list.end(), later);
        return;
    }
    std::stable_sort(chunk.begin(), chunk.end(), later);
    detail::mergeSortedRun(list, std::move(chunk), later, /*runFirstOnTies=*/false);
}

// The object types in the order they are primed: ascending by Unicode scalar values of their
// canonically composed forms (for ASCII names, byte order: "Account", "Contact", "contact").
QUINTAREL_EXPORT std::vector<std::string> primingOrder(std::vector<std::string> objectTypes);

// Narrows each type that has a delta and primed notes to the notes whose id the delta keeps or
// updates, in their order; the others (no longer listed) are dropped. Types without a delta stay.
QUINTAREL_EXPORT void retainDelta(PrimedRecordMap& records, const std::vector<ObjectDelta>& deltas);

}  // namespace bookkeeping
}  // namespace quintarel
