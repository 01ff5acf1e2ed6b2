/*
 * Answers object-type lookups by record id or by name, on top of a shared list and a cache table.
 * An id is cut to its key prefix, cached rows turn the prefix into a type name, and kObjects_
 * looks that name up. A list-view id also takes a second path, which finds the type it shows from
 * a row or with a query; both paths meet in kObjectAsIdTuple. The list object and this class share
 * one table, and storing a list also writes the prefix dictionary that the id lookups depend on.
 */
#include "Hestrand/Classes/DataServices/KObjectsDataService.h"

#include "Hestrand/Classes/DataServices/CacheTableRows.h"
#include "Hestrand/Classes/DataServices/CachedList.h"
#include "Hestrand/Classes/DataServices/JSONCoding.h"
#include "Hestrand/Classes/DataServices/LookupJoin.h"
#include "Hestrand/Classes/DataServices/MetadataRequest.h"
#include "Platform/Foundation/JSON.h"

namespace hestrand {

using platform::foundation::Data;
using platform::foundation::ErrorPtr;
using platform::foundation::JSON;
using platform::foundation::makeError;
using platform::foundation::Result;
using tessaline::LogLevel;

namespace {

constexpr const char* kKObjectsPath = "/services/data/v50.0/kobjects";
constexpr const char* kKObjectsQueryPath = "/services/data/v50.0/query";

// The first three characters (code points) of `id`, or the whole id when it is shorter.
std::string keyPrefixOf(const std::string& id) {
    std::size_t end = 0;
    // Each round takes one lead byte and then its continuation bytes, so the cut does not split a
    // UTF-8 character: "a0B12" gives "a0B", and "é12x" gives the four bytes of "é12".
    for (int count = 0; count < 3 && end < id.size(); ++count) {
        ++end;
        while (end < id.size() && (static_cast<unsigned char>(id[end]) & 0xC0) == 0x80) ++end;
    }
    return id.substr(0, end);
}

// T appears only in the return type, so callers have to name it.
template <class T>
Result<T> fail(const KObjectsDataServiceError& error) {
    return Result<T>::failure(makeError(error));
}

// Types without a key prefix are left out, and when two types share a prefix the later one in the
// list wins.
void saveKeyPrefixes(tessaline::CacheTable& table, tessaline::Logger& logger, const std::vector<KObject>& kObjects) {
    std::map<std::string, std::string> prefixes;
    for (const auto& kObject : kObjects) {
        if (kObject.keyPrefix) prefixes[*kObject.keyPrefix] = kObject.name;
    }
    if (!addRow(table, logger, JSON(prefixes), {{kCacheEntryType, "keyPrefixes"}}, "saveKeyPrefixes(_:)")) return;
    logger.log("saveKeyPrefixes(_:)", LogLevel::info);
}

CachedList<KObject, KObjectsDataServiceError>::Settings kObjectListSettings(
    std::shared_ptr<tessaline::CacheTable> table, std::shared_ptr<tessaline::Logger> logger) {
    CachedList<KObject, KObjectsDataServiceError>::Settings settings;
    settings.listKind = "kObjects";
    settings.itemKind = "kObject";
    settings.listName = "KObjects";
    settings.itemName = "KObject";
    settings.path = kKObjectsPath;
    settings.timestampKey = KObjectsDataService::kFetchTimestampKey;
    settings.queueLabel = "KObjectsDataService.queue";
    // at() throws when "kobjects" is missing, and decodeJSONWith turns that into a DecodingError,
    // as it does for an element that does not read.
    settings.decode = [](const Data& data) {
        return decodeJSONWith<std::vector<KObject>>(
            data, [](const JSON& json) { return json.at("kobjects").get<std::vector<KObject>>(); });
    };
    // The callback owns the table and the logger instead of the service, so it can run after the
    // service is gone and forms no ownership cycle through kObjects_.
    settings.listStored = [table = std::move(table), logger = std::move(logger)](const std::vector<KObject>& kObjects) {
        saveKeyPrefixes(*table, *logger, kObjects);
    };
    settings.lookupLog = "kObjectForName(_:), name: ";
    return settings;
}

}  // namespace

// The constructor is private, out of reach of std::make_shared, hence the plain new. The object
// must be owned by a shared_ptr because the lookups call shared_from_this() and weak_from_this().
std::shared_ptr<KObjectsDataService> KObjectsDataService::create(RequiredAPI api, double cacheTimeout,
                                                                 std::shared_ptr<platform::foundation::Clock> clock) {
    return std::shared_ptr<KObjectsDataService>(
        new KObjectsDataService(std::move(api), cacheTimeout, std::move(clock)));
}

// Members initialise in the order of their declaration, and that order matters: opening the table
// needs clock_, and the list needs the clock, the table and the logger. `api` is moved from only
// in the last initialiser, after the others have read it.
KObjectsDataService::KObjectsDataService(RequiredAPI api, double cacheTimeout,
                                         std::shared_ptr<platform::foundation::Clock> clock)
    : network_(api.network),
      logger_(api.logger),
      clock_(std::move(clock)),
      cacheTable_(openCacheTable(api.cache, kTableKey, *clock_)),
      kObjects_(CachedList<KObject, KObjectsDataServiceError>::create(std::move(api), clock_, cacheTable_, cacheTimeout,
                                                                      kObjectListSettings(cacheTable_, logger_))) {}

// Runs when the last owner lets go, which may be a lookup closure on a thread other than the
// creator's.
KObjectsDataService::~KObjectsDataService() { enforceCacheCount(); }

CacheState KObjectsDataService::cacheState() const { return kObjects_->cacheState(); }

void KObjectsDataService::loadKObjects(LoadCompletion completion) { kObjects_->load(std::move(completion)); }

void KObjectsDataService::kObjectsForIds(const std::vector<std::string>& ids, IdsCompletion completion) {
    auto self = shared_from_this();
    using Entry = std::pair<std::string, TypeAndInstance>;
    kObjects_->lookUpEach<Entry>(
        ids, [self](const std::string& id, Completion<Entry> done) { self->kObjectAsIdTuple(id, std::move(done)); },
        [self, completion](Result<std::vector<Entry>> result) {
            if (result.isFailure())
                return completion(Result<std::map<std::string, TypeAndInstance>>::failure(result.error()));
            std::map<std::string, TypeAndInstance> answer;
            // The log line has to come before the move, which leaves the names in `pair`
            // unspecified. Keying by id folds repeated ids into one entry.
            for (auto& [id, pair] : result.value()) {
                self->log("kObjectsForIds(_:): id: " + id + ", (type: " + (pair.type ? pair.type->name : "nil") +
                          ", instance: " + (pair.instance ? pair.instance->name : "nil") + ")");
                answer[id] = std::move(pair);
            }
            completion(Result<std::map<std::string, TypeAndInstance>>::success(std::move(answer)));
        });
}

void KObjectsDataService::kObjectsForNames(const std::vector<std::string>& names, NamesCompletion completion) {
    using Entry = std::pair<std::string, std::optional<KObject>>;
    using Answer = std::map<std::string, std::optional<KObject>>;
    // The captured pointer keeps the service alive until the names are answered, because the
    // callback still logs through it.
    kObjects_->itemsNamed(names, [self = shared_from_this(), completion](Result<std::vector<Entry>> result) {
        if (result.isFailure()) return completion(Result<Answer>::failure(result.error()));
        Answer answer;
        for (auto& [name, kObject] : result.value()) {
            self->log("kObjectsForNames(_:): tuples for each id: " + name + ", " +
                      (kObject ? "Optional(\"" + kObject->name + "\")" : std::string("nil")) + ")");
            answer[name] = std::move(kObject);
        }
        completion(Result<Answer>::success(std::move(answer)));
    });
}

void KObjectsDataService::fetchedListViewType(const std::string& id,
                                              Completion<std::optional<std::string>> completion) {
    using Type = std::optional<std::string>;
    log("fetchedListViewType(for:): id: " + id);
    // The id becomes part of the query text, so it goes in through xoqlStringLiteral and not raw.
    auto request = makeMetadataRequest(kKObjectsQueryPath,
                                       "SELECT Id, KobjectType FROM ListView WHERE Id = " + xoqlStringLiteral(id));
    // This failure reaches the completion on the caller's thread, before the method returns.
    if (!request) return completion(fail<Type>(KObjectsDataServiceError::invalidUrl()));
    network_->sendRequest(*request, [weak = weak_from_this(), id, completion](std::optional<Data> data, ErrorPtr error,
                                                                              auto) {
        // Locked once for the whole callback: `self` keeps the service, and with it the raw logger
        // pointer, valid to the end. Both are null when the service is gone.
        auto self = weak.lock();
        tessaline::Logger* logger = self ? self->logger_.get() : nullptr;
        // An answer with neither data nor error becomes noData here, so *data is read only when it
        // is present. If both arrive, the error wins.
        if (!error && !data) error = makeError(KObjectsDataServiceError::noData());
        Result<Type> decoded = error ? Result<Type>::failure(error) : decodeJSONWith<Type>(*data, [](const JSON& json) {
            const auto& records = json.at("records").get_ref<const JSON::array_t&>();
            // The values are discarded; the loop makes a record whose Id is missing or not a
            // string throw, which fails the whole answer.
            for (const auto& record : records) record.at("Id").get<std::string>();
            // No matching record is a success without a type, not an error.
            if (records.empty()) return Type();
            return platform::foundation::decodeOptional<std::string>(records.front(), "KobjectType");
        });
        if (decoded.isFailure()) return completion(fail<Type>(KObjectsDataServiceError::map(decoded.error(), logger)));
        // The row is written before the completion runs and before `decoded` is moved away. A
        // missing type is saved too, so a later lookup can be answered from the row.
        if (self) {
            self->save(decoded.value(), id);
            self->log("fetchedListViewType(for:), list view for id: " + id + ", was fetched then cached");
        }
        completion(std::move(decoded));
    });
}

// An id with an unknown prefix ends as a success with no value, without asking the list.
void KObjectsDataService::kObjectForId(const std::string& id, Completion<std::optional<KObject>> completion) {
    auto typeName = name(id);
    if (!typeName) return completion(Result<std::optional<KObject>>::success(std::nullopt));
    kObjects_->item(typeName, std::move(completion));
}

void KObjectsDataService::instanceKObject(const std::string& id, Completion<std::optional<KObject>> completion) {
    // An empty optional compares unequal to "ListView", so ids with an unknown prefix also end
    // here.
    if (name(id) != std::optional<std::string>("ListView")) {
        return completion(Result<std::optional<KObject>>::success(std::nullopt));
    }
    listViewKObject(id, std::move(completion));
}

void KObjectsDataService::listViewKObject(const std::string& id, Completion<std::optional<KObject>> completion) {
    // Only the outer optional is tested. A row that stores "no type" therefore counts as a hit: an
    // empty name goes to item() and no query is sent.
    if (auto cached = cachedListViewType(id)) {
        log("listViewKObject(for:), id: " + id + ", was retrieved from cache");
        return kObjects_->item(*cached, std::move(completion));
    }
    fetchedListViewType(id, [self = shared_from_this(), completion](Result<std::optional<std::string>> type) {
        if (type.isFailure()) return completion(Result<std::optional<KObject>>::failure(type.error()));
        self->kObjects_->item(type.value(), completion);
    });
}

// For a list-view id, half 0 describes ListView itself and half 1 the type it shows. For other ids
// half 1 is an empty success, so both halves still report to the join.
void KObjectsDataService::kObjectAsIdTuple(const std::string& id,
                                           Completion<std::pair<std::string, TypeAndInstance>> completion) {
    using Entry = std::pair<std::string, TypeAndInstance>;
    using Half = std::optional<KObject>;
    // The type is half 0, the instance half 1.
    auto arrive = joinLookups<Half>(2, [id, completion](Result<std::vector<Half>> halves) {
        if (halves.isFailure()) return completion(Result<Entry>::failure(halves.error()));
        auto& both = halves.value();
        completion(Result<Entry>::success(Entry{id, TypeAndInstance{std::move(both[0]), std::move(both[1])}}));
    });
    // The index tells the join which half has arrived, so the two lookups may finish in either
    // order.
    kObjectForId(id, [arrive](Result<Half> type) { arrive(0, std::move(type)); });
    instanceKObject(id, [arrive](Result<Half> instance) { arrive(1, std::move(instance)); });
}

// Tries the small single-prefix row first and the whole dictionary second; it starts no download.
// With the dictionary {"a01": "Car"} and the id "a01xyz", the first call finds "Car" in the
// dictionary and saves it under "a01", and the next call can stop at cachedName.
std::optional<std::string> KObjectsDataService::name(const std::string& id) {
    const auto prefix = keyPrefixOf(id);
    if (auto cached = cachedName(prefix)) return cached;
    if (auto prefixes = cachedKeyPrefixes()) {
        const auto found = prefixes->find(prefix);
        if (found != prefixes->end()) {
            saveKeyPrefix(prefix, found->second);
            return found->second;
        }
    }
    return std::nullopt;
}

// The entry type and the map type must match what saveKeyPrefixes writes.
std::optional<std::map<std::string, std::string>> KObjectsDataService::cachedKeyPrefixes() {
    return readRow<std::map<std::string, std::string>>(*cacheTable_, *logger_, {{kCacheEntryType, "keyPrefixes"}},
                                                       "cachedKeyPrefixes()", "cachedKeyPrefixes()");
}

// Both attributes must stay equal to those saveKeyPrefix writes, or its rows are no longer found.
std::optional<std::string> KObjectsDataService::cachedName(const std::string& keyPrefix) {
    return readRow<std::string>(*cacheTable_, *logger_, {{kCacheEntryType, "keyPrefix"}, {"keyPrefix", keyPrefix}},
                                "cachedName(for:), keyPrefix: " + keyPrefix + ", was retrieved from cache",
                                "cachedName(for:)");
}

// Needs its own reader because save() writes JSON null for a list view without a type, and
// get<std::string>() would throw on null.
std::optional<std::optional<std::string>> KObjectsDataService::cachedListViewType(const std::string& id) {
    return readRow<std::optional<std::string>>(
        *cacheTable_, *logger_, {{kCacheEntryType, "listView"}, {"id", id}},
        "cachedListViewType(for:), id: " + id + ", was retrieved from cache", "cachedListViewType(for:)",
        [](const JSON& json) { return json.is_null() ? std::optional<std::string>() : json.get<std::string>(); });
}

void KObjectsDataService::saveKeyPrefix(const std::string& keyPrefix, const std::string& name) {
    // A failed write only skips the log line; name() still returns the name it found.
    if (!addRow(*cacheTable_, *logger_, JSON(name), {{kCacheEntryType, "keyPrefix"}, {"keyPrefix", keyPrefix}},
                "saveKeyPrefix(_:for:)")) {
        return;
    }
    log("saveKeyPrefix(_:for:), saved name: " + name + " for keyPrefix: " + keyPrefix);
}

void KObjectsDataService::save(const std::optional<std::string>& listViewType, const std::string& id) {
    // A missing type is stored as null instead of being skipped, which lets cachedListViewType
    // tell "known to have none" from "not stored".
    if (!addRow(*cacheTable_, *logger_, listViewType ? JSON(*listViewType) : JSON(nullptr),
                {{"id", id}, {kCacheEntryType, "listView"}}, "save(_:for:)")) {
        return;
    }
    log("save(_:for:), id: " + id + ", listViewType: " + listViewType.value_or("null type"));
}

// Each kind is cut separately, so up to 300 item rows can remain in total. The whole-list kinds
// "kObjects" and "keyPrefixes" are not cut here.
void KObjectsDataService::enforceCacheCount() {
    for (const char* kind : {"keyPrefix", "kObject", "listView"})
        keepNewestRows(*cacheTable_, *logger_, kind, kMaxItemRows);
}

void KObjectsDataService::log(const std::string& message, LogLevel level) const { logger_->log(message, level); }

}  // namespace hestrand
