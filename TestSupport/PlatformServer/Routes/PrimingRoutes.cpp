#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/ISO8601.h"
#include "Platform/Foundation/JSON.h"
#include "TestSupport/PlatformServer/Routes/FixtureRoutes.h"
#include "TestSupport/PlatformServer/Routes/ModeSwitch.h"
#include "TestSupport/PlatformServer/Routes/RecordLayouts.h"

#include <charconv>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>

namespace testsupport {

namespace {

using platform::foundation::JSON;

// The generated record set: per object type a count of records. Record i (from 1) of type T has the id
// "<T>-<i>", the name "<T> <i>", the subtitle "Subtitle <i>" and a stamp i seconds after the base time,
// moved a day later for every touch. Removed records leave the list; an added record takes the next
// index of its type. The list is the remaining records of the types in name order, cut into pages of
// `pageSize`. A removal walks its type's removed indices, so the set stays fast while few are removed.
class PrimingRecordSet {
public:
    struct Entry {
        std::string type;
        long index = 0;
    };

    void configure(std::map<std::string, long> counts, long pageSize) {
        std::lock_guard lock(mutex_);
        counts_ = std::move(counts);
        pageSize_ = std::max(1L, pageSize);
        removed_.clear();
        touches_.clear();
    }

    long pageCount() const {
        std::lock_guard lock(mutex_);
        long total = 0;
        for (const auto& [type, count] : counts_) total += liveCount(type, count);
        return std::max(1L, (total + pageSize_ - 1) / pageSize_);
    }

    // The entries of page `page` (from 0), in list order.
    std::vector<Entry> page(long page) const {
        std::lock_guard lock(mutex_);
        std::vector<Entry> entries;
        long skip = page * pageSize_;
        for (const auto& [type, count] : counts_) {
            const long live = liveCount(type, count);
            if (skip >= live) {
                skip -= live;
                continue;
            }
            for (long index = nthLiveIndex(type, skip); index <= count && static_cast<long>(entries.size()) < pageSize_;
                 ++index) {
                if (!isRemoved(type, index)) entries.push_back({type, index});
            }
            skip = 0;
        }
        return entries;
    }

    // The entry of a listed id, or nothing.
    std::optional<Entry> entry(const std::string& id) const {
        const auto dash = id.rfind('-');
        if (dash == std::string::npos) return std::nullopt;
        long index = 0;
        const char* end = id.data() + id.size();
        if (std::from_chars(id.data() + dash + 1, end, index).ptr != end) return std::nullopt;
        std::lock_guard lock(mutex_);
        const auto count = counts_.find(id.substr(0, dash));
        if (count == counts_.end() || index < 1 || index > count->second || isRemoved(count->first, index)) {
            return std::nullopt;
        }
        return Entry{count->first, index};
    }

    // Days by which the record's stamp has moved.
    long touches(const std::string& id) const {
        std::lock_guard lock(mutex_);
        const auto found = touches_.find(id);
        return found == touches_.end() ? 0 : found->second;
    }

    // Each answers whether the set changed.
    bool touch(const std::string& id) {
        if (!entry(id)) return false;
        std::lock_guard lock(mutex_);
        ++touches_[id];
        return true;
    }
    bool remove(const std::string& id) {
        const auto listed = entry(id);
        if (!listed) return false;
        std::lock_guard lock(mutex_);
        removed_[listed->type].insert(listed->index);
        return true;
    }
    // The id of a new record at the end of `type`, which may be new.
    std::string add(const std::string& type) {
        std::lock_guard lock(mutex_);
        return type + "-" + std::to_string(++counts_[type]);
    }

private:
    bool isRemoved(const std::string& type, long index) const {
        const auto found = removed_.find(type);
        return found != removed_.end() && found->second.contains(index);
    }
    long liveCount(const std::string& type, long count) const {
        const auto found = removed_.find(type);
        return count - (found == removed_.end() ? 0 : static_cast<long>(found->second.size()));
    }
    // The index of the record at list position `position` (from 0) of its type.
    long nthLiveIndex(const std::string& type, long position) const {
        long index = position + 1;
        if (const auto found = removed_.find(type); found != removed_.end()) {
            for (const long gone : found->second) {
                if (gone > index) break;
                ++index;
            }
        }
        return index;
    }

    mutable std::mutex mutex_;
    std::map<std::string, long> counts_;
    std::map<std::string, std::set<long>> removed_;
    std::map<std::string, long> touches_;
    long pageSize_ = 50;
};

constexpr double kBaseStamp = 1709633730.0;  // 2024-03-05T10:15:30Z

std::string idOf(const PrimingRecordSet::Entry& entry) { return entry.type + "-" + std::to_string(entry.index); }

constexpr double kTouchSeconds = 86400.0;

std::string generatedStampOf(const PrimingRecordSet& set, const PrimingRecordSet::Entry& entry) {
    const double touched = kTouchSeconds * static_cast<double>(set.touches(idOf(entry)));
    return platform::foundation::iso8601InternetDateTime(
        platform::foundation::Date::fromSecondsSince1970(kBaseStamp + static_cast<double>(entry.index) + touched));
}

// The record's stamp: the generated one, unless an edit moved it in the record table (which a touch then
// moves on as well).
std::string stampOf(const PrimingRecordSet& set, const RecordTable& table, const PrimingRecordSet::Entry& entry) {
    const auto id = idOf(entry);
    if (table.isEdited(id)) {
        if (const auto record = table.get(id); record && (*record)["systemModstamp"].is_string())
            return (*record)["systemModstamp"].get<std::string>();
    }
    return generatedStampOf(set, entry);
}

// The token that asks for page `page`; it holds the characters a query value must encode.
std::string tokenOf(long page) { return "page=" + std::to_string(page) + "&x+#"; }

std::optional<long> pageOfToken(const std::string& token) {
    static const auto& form = *new std::regex(R"(page=(\d{1,9})&x\+#)");
    std::smatch match;
    if (!std::regex_match(token, match, form)) return std::nullopt;
    return std::stol(match[1]);
}

JSON pageJSON(const PrimingRecordSet& set, const RecordTable& table, long page, const std::string& mode) {
    JSON records = JSON::object();
    for (const auto& entry : set.page(page)) {
        const bool badStamp = mode == "badStamp" && page > 0;
        records[entry.type]["primed"].push_back(JSON{{"id", idOf(entry)},
                                                     {"systemModstamp", badStamp ? "2024-03-05T10:15:30Z" : stampOf(set, table, entry)},
                                                     {"name", entry.type + " " + std::to_string(entry.index)},
                                                     {"subTitle", "Subtitle " + std::to_string(entry.index)},
                                                     {"status", true}});
    }
    const bool last = page + 1 >= set.pageCount();
    JSON next = last ? JSON(nullptr) : JSON(tokenOf(mode == "repeatedToken" && page > 0 ? page : page + 1));
    return JSON{{"primingRecords", std::move(records)}, {"relayToken", std::move(next)}};
}

ServerResponse emptyNotFound() { return ServerResponse::text("", 404); }

ServerResponse answerPage(const PrimingRecordSet& set, const RecordTable& table, const ModeSwitch& modes,
                          const RecordedRequest& request, bool fallback) {
    const std::string mode = modes.get();
    if (mode == "missing" || (mode == "notFound" && !fallback)) return emptyNotFound();
    long page = 0;
    if (const auto token = request.queryValue("relayToken")) {
        const auto parsed = pageOfToken(*token);
        if (!parsed || *parsed >= set.pageCount()) return malformedQuery();
        page = *parsed;
    }
    if (mode == "failingPage" && page > 0) {
        return ServerResponse::json(R"([{"errorCode":"UNKNOWN_EXCEPTION","message":"page failed"}])", 500);
    }
    return platformJSON(platform::foundation::toJSONString(pageJSON(set, table, page, mode)));
}

// Record i's phone number: "(415) 555-" and four digits.
std::string phoneOf(long index) {
    std::string digits = std::to_string(index % 10000);
    return "(415) 555-" + std::string(4 - digits.size(), '0') + digits;
}

JSON recordJSON(const PrimingRecordSet& set, const PrimingRecordSet::Entry& entry) {
    const auto field = [](std::string value) { return JSON{{"value", std::move(value)}, {"displayValue", nullptr}}; };
    const auto& picklist = generatedPicklistOf(entry.type);
    const auto choice = picklist.values[static_cast<std::size_t>(entry.index) % picklist.values.size()];
    return JSON{{"apiName", entry.type},
                {"id", idOf(entry)},
                {"systemModstamp", generatedStampOf(set, entry)},
                {"fields",
                 {{"Name", field(entry.type + " " + std::to_string(entry.index))},
                  {"Subtitle", field("Subtitle " + std::to_string(entry.index))},
                  {"Phone", field(phoneOf(entry.index))},
                  {picklist.field, field(choice)}}}};
}

// A generated record, unless an edit changed it in the record table (or it is none of the set): then the
// table's record.
std::optional<JSON> batchRecord(const PrimingRecordSet& set, const RecordTable& table, const std::string& id) {
    if (const auto entry = set.entry(id); entry && !table.isEdited(id)) return recordJSON(set, *entry);
    return table.get(id);
}

ServerResponse answerBatch(const PrimingRecordSet& set, const RecordTable& table, const RecordedRequest& request) {
    JSON results = JSON::array();
    std::stringstream ids(request.decodedMatch(1));
    for (std::string id; std::getline(ids, id, ',');) {
        if (auto record = batchRecord(set, table, id)) {
            results.push_back(JSON{{"statusCode", 200}, {"result", std::move(*record)}});
        } else {
            results.push_back(JSON{{"statusCode", 404}, {"result", JSON::array({{{"errorCode", "NOT_FOUND"}}})}});
        }
    }
    return platformJSON(platform::foundation::toJSONString(JSON{{"results", std::move(results)}}));
}

ServerResponse configureSet(PrimingRecordSet& set, const RecordedRequest& request) {
    const auto body = platform::foundation::parseJSON(request.body);
    try {
        if (!body) throw std::invalid_argument("no JSON");
        set.configure(body->at("types").get<std::map<std::string, long>>(), body->value("pageSize", 50L));
    } catch (const std::exception&) {
        return ServerResponse::json(R"({"error":"needs {\"types\":{\"<type>\":<count>},\"pageSize\":<n>}"})", 400);
    }
    return ServerResponse::json(R"({"pages":)" + std::to_string(set.pageCount()) + "}");
}

ServerResponse changeRecord(bool changed, const std::string& id) {
    if (!changed) return ServerResponse::json(R"({"error":"no such record"})", 404);
    return ServerResponse::json(platform::foundation::toJSONString(JSON{{"id", id}}));
}

}  // namespace

// Test routes beside the configuration: POST .../records/<id>/touch moves one record's stamp a day on
// (in the record table too), DELETE .../records/<id> removes it, POST .../types/<type>/records adds one;
// each answers {"id": ...}.
void addPrimingRoutes(RouteTable& table, const FixtureContext& context) {
    auto set = std::make_shared<PrimingRecordSet>();
    const auto& records = context.records;
    // A record GET or edit of a listed record the table does not hold reads the generated record.
    records->setSource([set](const std::string& id) -> std::optional<JSON> {
        const auto entry = set->entry(id);
        if (!entry) return std::nullopt;
        return recordJSON(*set, *entry);
    });
    auto modes = ModeSwitch::add(table, "priming", "priming",
                                 {"normal", "notFound", "missing", "failingPage", "badStamp", "repeatedToken"});
    table.addExact("PUT", "/test/priming/records",
                   [set](const RecordedRequest& request) { return configureSet(*set, request); });
    table.add("POST", std::regex(R"(/test/priming/records/([^/]+)/touch)"), [set, records](const RecordedRequest& request) {
        const auto id = request.decodedMatch(1);
        const bool touched = set->touch(id);
        if (touched) records->moveStamp(id, kTouchSeconds);
        return changeRecord(touched, id);
    });
    table.add("DELETE", std::regex(R"(/test/priming/records/([^/]+))"), [set](const RecordedRequest& request) {
        return changeRecord(set->remove(request.decodedMatch(1)), request.decodedMatch(1));
    });
    table.add("POST", std::regex(R"(/test/priming/types/([^/]+)/records)"), [set](const RecordedRequest& request) {
        return changeRecord(true, set->add(request.decodedMatch(1)));
    });
    table.addExact("GET", "/services/data/v56.0/connect/packlet/priming-records",
                   [set, records, modes](const RecordedRequest& request) {
                       return answerPage(*set, *records, *modes, request, false);
                   });
    table.addExact("GET", "/services/data/v55.0/ui-api/priming-records",
                   [set, records, modes](const RecordedRequest& request) {
                       return answerPage(*set, *records, *modes, request, true);
                   });
    table.add("GET", std::regex(R"(/services/data/v58\.0/ui-api/records/batch/([^/]+))"),
              [set, records](const RecordedRequest& request) { return answerBatch(*set, *records, request); });
}

}  // namespace testsupport
