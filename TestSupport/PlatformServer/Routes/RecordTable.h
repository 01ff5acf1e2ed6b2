// The records the record routes answer: record id to its JSON object (the record representation with
// "id", "apiName" and "fields", each field {"value", "displayValue"}), filled by the test, and the edits
// PATCHes made to them. Internal to the platform server. Each record is kept as its compact JSON text, a
// fifth of its parsed form's memory. A record the table does not hold is read from its source (the
// priming routes' generated record set) and is stored only once an edit changes it, so a large generated
// set costs the table nothing until its records are edited.
//
// An edit carries the client's idempotency key when it sent one: a second edit with a key already taken
// changes nothing, so a client that sends an upload again after a lost answer applies it once. Every
// edit moves the record's "systemModstamp" (an internet date-time in whole seconds) to the edit's time,
// and at least a second past the stamp it had, as the platform moves it on every change: a client that
// primes by stamps sees the record changed. With an edit log, every edit is appended to the log's file
// (one JSON line {"key", "id", "fields", "systemModstamp"}) before the edit is answered, and the edits
// already in the file are applied at once with their stamps: a server that starts again over the same
// file holds the records, stamps included, as they were left. The table keeps only records that every
// answer carrying them can be read in: an edit that would nest a record's values deeper than JSON text is
// read (kMaxJSONDepth) in the deepest of those answers is refused, and such an edit in the log is left
// out. The deepest is the fixture worker's list query answer, which holds a field's value six levels
// deeper than the record does ({"data":{"uiapi":{"query":{<type>:{"edges":[{"node":{<field>:{"value":
// ...); the batch answer holds the record three levels deeper ({"results":[{"result": ...}]}) and the
// worker's "getRecords" answer four.
//
// Thread safety: every operation may be called from any thread.
#pragma once

#include "Platform/Foundation/JSON.h"

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

class RecordTable {
public:
    struct Edit {
        std::optional<std::string> key;
        std::string id;
        platform::foundation::JSON fields;
        // The record's stamp after the edit; nothing for a line of a log written before edits kept
        // stamps (its replay moves the stamp a second on).
        std::optional<std::string> stamp;
    };

    // Thrown by update for an edit whose record an answer could not carry (its values nest too deep).
    struct UnreadableEdit : std::invalid_argument {
        using std::invalid_argument::invalid_argument;
    };

    // The record of an id the table does not hold, or nothing. Called with the table's lock held: it must
    // not call the table.
    using Source = std::function<std::optional<platform::foundation::JSON>(const std::string& id)>;

    RecordTable() = default;
    RecordTable(const RecordTable&) = delete;
    RecordTable& operator=(const RecordTable&) = delete;

    // Reads the records the table does not hold from `source` from now on.
    void setSource(Source source);
    // Stores `record` under `id`, replacing what was there.
    void put(const std::string& id, platform::foundation::JSON record);
    // The record (the stored one, else the source's), or nothing when there is none with this id.
    std::optional<platform::foundation::JSON> get(const std::string& id) const;
    // Whether an edit changed the record since it was put.
    bool isEdited(const std::string& id) const;
    // Moves the stored record's stamp `seconds` on, when it has one. Returns whether it did; a record the
    // source gives is left to the source, whose stamps move with it.
    bool moveStamp(const std::string& id, double seconds);
    // Sets each of `values` (field name to value) as the field's value, moves the stamp and returns the
    // record; nothing when there is no record with this id. With a `key` an earlier edit took, the record
    // is answered unchanged. Throws UnreadableEdit, changing nothing, when the edited record would not
    // read in every answer that carries it.
    std::optional<platform::foundation::JSON> update(const std::string& id, const platform::foundation::JSON& values,
                                                     const std::optional<std::string>& key = std::nullopt);
    // The edits taken so far, in order (those of the log's file first).
    std::vector<Edit> edits() const;
    // Keeps the edits in `file` from now on and applies those it holds (a line that does not read, as
    // the last one of a killed process may, is left out). Throws std::runtime_error when the file
    // cannot be opened for appending.
    void keepEditsIn(const std::filesystem::path& file);

private:
    // Sets the edit's fields and stamp in `record`.
    static void applyFields(const Edit& edit, platform::foundation::JSON& record);
    // Notes the edit as taken (the record edited, its key, the list). REQUIRES: mutex_ held.
    void take(const Edit& edit);
    // The stored text of the record, stored from the source when the table did not hold it yet; null when
    // neither has it. REQUIRES: mutex_ held.
    std::string* storedText(const std::string& id);
    // The record of a text this table stored.
    static platform::foundation::JSON recordOf(const std::string& text);
    // Whether `text` reads as JSON inside the deepest answer that carries a record: the one check of what
    // the table may store, so that the write and every read share the parse's depth limit.
    static bool readable(const std::string& text);

    mutable std::mutex mutex_;
    // Record id to the record's JSON text.
    std::map<std::string, std::string> records_;
    std::set<std::string> edited_;
    std::set<std::string> keys_;
    std::vector<Edit> edits_;
    std::optional<std::filesystem::path> log_;
    Source source_;
};

}  // namespace testsupport
