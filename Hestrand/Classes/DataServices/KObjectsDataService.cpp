#include "Hestrand/Classes/DataServices/KObjectsDataService.h"

#include "Hestrand/Classes/DataServices/CacheTableRows.h"
#include "Hestrand/Classes/DataServices/FetchTimestamp.h"
#include "Hestrand/Classes/DataServices/JSONCoding.h"
#include "Hestrand/Classes/DataServices/LookupJoin.h"
#include "Hestrand/Classes/DataServices/MetadataRequest.h"

#include <algorithm>

namespace hestrand {

using platform::foundation::Data;
using platform::foundation::ErrorPtr;
using platform::foundation::JSON;
using platform::foundation::makeError;
using platform::foundation::Result;
using tessaline::LogLevel;

namespace {

constexpr const char* kKObjectsPath = "/services/data/v50.0/kobjects";
constexpr const char* kQueryPath = "/services/data/v50.0/query";

// The first three characters (code points) of `id`, or the whole id when it is shorter.
std::string keyPrefixOf(const std::string& id) {
    std::size_t end = 0;
    for (int count = 0; count < 3 && end < id.size(); ++count) {
        ++end;
        while (end < id.size() && (static_cast<unsigned char>(id[end]) & 0xC0) == 0x80) ++end;
    }
    return id.substr(0, end);
}

std::optional<KObject> findByName(const std::vector<KObject>& kObjects, const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    const auto found = std::find_if(kObjects.begin(), kObjects.end(), [&](const KObject& k) { return k.name == *name; });
    if (found == kObjects.end()) return std::nullopt;
    return *found;
}

template <class T>
Result<T> fail(const KObjectsDataServiceError& error) {
    return Result<T>::failure(makeError(error));
}

}  // namespace

std::shared_ptr<KObjectsDataService> KObjectsDataService::create(RequiredAPI api, double cacheTimeout,
                                                                 std::shared_ptr<platform::foundation::Clock> clock) {
    return std::shared_ptr<KObjectsDataService>(new KObjectsDataService(std::move(api), cacheTimeout, std::move(clock)));
}

KObjectsDataService::KObjectsDataService(RequiredAPI api, double cacheTimeout, std::shared_ptr<platform::foundation::Clock> clock)
    : network_(std::move(api.network)),
      cache_(std::move(api.cache)),
      cacheTimeout_(cacheTimeout),
      queue_(platform::dispatch::DispatchQueue::makeSerial("KObjectsDataService.queue",
                                                           platform::dispatch::QualityOfService::userInitiated)),
      logger_(std::move(api.logger)),
      clock_(std::move(clock)),
      cacheTable_(openCacheTable(cache_, kTableKey, *clock_)) {}

KObjectsDataService::~KObjectsDataService() { enforceCacheCount(); }

CacheState KObjectsDataService::cacheState() const {
    return listCacheState(*cacheTable_, *cache_, "kObjects", kFetchTimestampKey, clock_->now(), cacheTimeout_);
}

void KObjectsDataService::loadKObjects(LoadCompletion completion) {
    log("loadKObjects(completion:), cacheState: " + std::string(cacheStateName(cacheState())));
    if (cacheState() == CacheState::valid) {
        if (completion) completion(std::nullopt);
        return;
    }
    fetchedKObjects([weak = weak_from_this(), completion](Result<std::vector<KObject>> result) {
        auto self = weak.lock();
        if (result.isFailure()) {
            auto error = KObjectsDataServiceError::map(result.error(), self ? self->logger_.get() : nullptr);
            if (completion) completion(std::move(error));
            return;
        }
        if (self) self->log("loadKObjects(completion:), fetch completed");
        if (completion) completion(std::nullopt);
    });
}

void KObjectsDataService::kObjectsForIds(const std::vector<std::string>& ids, IdsCompletion completion) {
    auto self = shared_from_this();
    using Entry = std::pair<std::string, TypeAndInstance>;
    auto collect = joinLookups<Entry>(ids.size(), [self, completion](Result<std::vector<Entry>> result) {
        if (result.isFailure()) return completion(Result<std::map<std::string, TypeAndInstance>>::failure(result.error()));
        std::map<std::string, TypeAndInstance> answer;
        for (auto& [id, pair] : result.value()) {
            self->log("kObjectsForIds(_:): id: " + id + ", (type: " + (pair.type ? pair.type->name : "nil") +
                      ", instance: " + (pair.instance ? pair.instance->name : "nil") + ")");
            answer[id] = std::move(pair);
        }
        completion(Result<std::map<std::string, TypeAndInstance>>::success(std::move(answer)));
    });
    for (std::size_t index = 0; index < ids.size(); ++index) {
        queue_->async([self, id = ids[index], index, collect] {
            self->kObjectAsIdTuple(id, [index, collect](Result<Entry> entry) { collect(index, std::move(entry)); });
        });
    }
}

void KObjectsDataService::kObjectsForNames(const std::vector<std::string>& names, NamesCompletion completion) {
    auto self = shared_from_this();
    using Entry = std::pair<std::string, std::optional<KObject>>;
    using Answer = std::map<std::string, std::optional<KObject>>;
    auto collect = joinLookups<Entry>(names.size(), [self, completion](Result<std::vector<Entry>> result) {
        if (result.isFailure()) return completion(Result<Answer>::failure(result.error()));
        Answer answer;
        for (auto& [name, kObject] : result.value()) {
            self->log("kObjectsForNames(_:): tuples for each id: " + name + ", " +
                      (kObject ? "Optional(\"" + kObject->name + "\")" : std::string("nil")) + ")");
            answer[name] = std::move(kObject);
        }
        completion(Result<Answer>::success(std::move(answer)));
    });
    for (std::size_t index = 0; index < names.size(); ++index) {
        queue_->async([self, name = names[index], index, collect] {
            self->kObjectForName(name, [name, index, collect](Result<std::optional<KObject>> kObject) {
                if (kObject.isFailure()) return collect(index, Result<Entry>::failure(kObject.error()));
                collect(index, Result<Entry>::success(Entry{name, std::move(kObject).value()}));
            });
        });
    }
}

void KObjectsDataService::fetchedKObjects(Completion<std::vector<KObject>> completion) {
    auto request = makeMetadataRequest(kKObjectsPath, std::nullopt);
    if (!request) return completion(fail<std::vector<KObject>>(KObjectsDataServiceError::invalidUrl()));
    network_->sendRequest(*request, [weak = weak_from_this(), completion](std::optional<Data> data, ErrorPtr error, auto) {
        auto self = weak.lock();
        tessaline::Logger* logger = self ? self->logger_.get() : nullptr;
        if (!error && !data) error = makeError(KObjectsDataServiceError::noData());
        Result<std::vector<KObject>> decoded =
            error ? Result<std::vector<KObject>>::failure(error)
                  : decodeJSONWith<std::vector<KObject>>(*data, [](const JSON& json) {
                        return json.at("kobjects").get<std::vector<KObject>>();
                    });
        if (decoded.isFailure()) {
            return completion(fail<std::vector<KObject>>(KObjectsDataServiceError::map(decoded.error(), logger)));
        }
        if (self) {
            self->save(decoded.value());
            self->log("fetchedKObjects(), kObjects was fetched then cached");
        }
        completion(std::move(decoded));
    });
}

void KObjectsDataService::fetchedListViewType(const std::string& id, Completion<std::optional<std::string>> completion) {
    using Type = std::optional<std::string>;
    log("fetchedListViewType(for:): id: " + id);
    auto request = makeMetadataRequest(kQueryPath, "SELECT Id, KobjectType FROM ListView WHERE Id = " + xoqlStringLiteral(id));
    if (!request) return completion(fail<Type>(KObjectsDataServiceError::invalidUrl()));
    network_->sendRequest(*request, [weak = weak_from_this(), id, completion](std::optional<Data> data, ErrorPtr error, auto) {
        auto self = weak.lock();
        tessaline::Logger* logger = self ? self->logger_.get() : nullptr;
        if (!error && !data) error = makeError(KObjectsDataServiceError::noData());
        Result<Type> decoded = error ? Result<Type>::failure(error) : decodeJSONWith<Type>(*data, [](const JSON& json) {
            const auto& records = json.at("records").get_ref<const JSON::array_t&>();
            for (const auto& record : records) record.at("Id").get<std::string>();
            if (records.empty()) return Type();
            return platform::foundation::decodeOptional<std::string>(records.front(), "KobjectType");
        });
        if (decoded.isFailure()) return completion(fail<Type>(KObjectsDataServiceError::map(decoded.error(), logger)));
        if (self) {
            self->save(decoded.value(), id);
            self->log("fetchedListViewType(for:), list view for id: " + id + ", was fetched then cached");
        }
        completion(std::move(decoded));
    });
}

void KObjectsDataService::kObjectForName(const std::optional<std::string>& name, Completion<std::optional<KObject>> completion) {
    using Answer = std::optional<KObject>;
    log("kObjectForName(_:), name: " + name.value_or("null type"));
    if (auto cached = cachedKObject(name)) return completion(Result<Answer>::success(std::move(cached)));
    if (auto kObjects = cachedKObjects()) {
        auto found = findByName(*kObjects, name);
        if (found) save(*found);
        return completion(Result<Answer>::success(std::move(found)));
    }
    fetchedKObjects([weak = weak_from_this(), name, completion](Result<std::vector<KObject>> kObjects) {
        if (kObjects.isFailure()) return completion(Result<Answer>::failure(kObjects.error()));
        auto found = findByName(kObjects.value(), name);
        if (found) {
            if (auto self = weak.lock()) self->save(*found);
        }
        completion(Result<Answer>::success(std::move(found)));
    });
}

void KObjectsDataService::kObjectForId(const std::string& id, Completion<std::optional<KObject>> completion) {
    auto typeName = name(id);
    if (!typeName) return completion(Result<std::optional<KObject>>::success(std::nullopt));
    kObjectForName(typeName, std::move(completion));
}

void KObjectsDataService::instanceKObject(const std::string& id, Completion<std::optional<KObject>> completion) {
    if (name(id) != std::optional<std::string>("ListView")) {
        return completion(Result<std::optional<KObject>>::success(std::nullopt));
    }
    listViewKObject(id, std::move(completion));
}

void KObjectsDataService::listViewKObject(const std::string& id, Completion<std::optional<KObject>> completion) {
    if (auto cached = cachedListViewType(id)) {
        log("listViewKObject(for:), id: " + id + ", was retrieved from cache");
        return kObjectForName(*cached, std::move(completion));
    }
    fetchedListViewType(id, [self = shared_from_this(), completion](Result<std::optional<std::string>> type) {
        if (type.isFailure()) return completion(Result<std::optional<KObject>>::failure(type.error()));
        self->kObjectForName(type.value(), completion);
    });
}

void KObjectsDataService::kObjectAsIdTuple(const std::string& id, Completion<std::pair<std::string, TypeAndInstance>> completion) {
    using Entry = std::pair<std::string, TypeAndInstance>;
    using Half = std::optional<KObject>;
    // The type is half 0, the instance half 1.
    auto arrive = joinLookups<Half>(2, [id, completion](Result<std::vector<Half>> halves) {
        if (halves.isFailure()) return completion(Result<Entry>::failure(halves.error()));
        auto& both = halves.value();
        completion(Result<Entry>::success(Entry{id, TypeAndInstance{std::move(both[0]), std::move(both[1])}}));
    });
    kObjectForId(id, [arrive](Result<Half> type) { arrive(0, std::move(type)); });
    instanceKObject(id, [arrive](Result<Half> instance) { arrive(1, std::move(instance)); });
}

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


std::optional<std::vector<KObject>> KObjectsDataService::cachedKObjects() {
    return readRow<std::vector<KObject>>(*cacheTable_, *logger_, {{kCacheEntryType, "kObjects"}}, "cachedKObjects()",
                                         "cachedKObjects()");
}

std::optional<KObject> KObjectsDataService::cachedKObject(const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    return readRow<KObject>(*cacheTable_, *logger_, {{kCacheEntryType, "kObject"}, {"name", *name}},
                            "cachedKObject(for:), name: " + *name + ", was retrieved from cache", "cachedKObject(for:)");
}

std::optional<std::map<std::string, std::string>> KObjectsDataService::cachedKeyPrefixes() {
    return readRow<std::map<std::string, std::string>>(*cacheTable_, *logger_, {{kCacheEntryType, "keyPrefixes"}},
                                                       "cachedKeyPrefixes()", "cachedKeyPrefixes()");
}

std::optional<std::string> KObjectsDataService::cachedName(const std::string& keyPrefix) {
    return readRow<std::string>(*cacheTable_, *logger_, {{kCacheEntryType, "keyPrefix"}, {"keyPrefix", keyPrefix}},
                                "cachedName(for:), keyPrefix: " + keyPrefix + ", was retrieved from cache", "cachedName(for:)");
}

std::optional<std::optional<std::string>> KObjectsDataService::cachedListViewType(const std::string& id) {
    return readRow<std::optional<std::string>>(
        *cacheTable_, *logger_, {{kCacheEntryType, "listView"}, {"id", id}},
        "cachedListViewType(for:), id: " + id + ", was retrieved from cache", "cachedListViewType(for:)",
        [](const JSON& json) { return json.is_null() ? std::optional<std::string>() : json.get<std::string>(); });
}

void KObjectsDataService::save(const std::vector<KObject>& kObjects) {
    if (!addRow(*cacheTable_, *logger_, JSON(kObjects), {{kCacheEntryType, "kObjects"}}, "save(_:)")) return;
    log("save(_:)");
    saveKeyPrefixes(kObjects);
    cache_->save(encodeFetchTimestamp(clock_->now()), kFetchTimestampKey);
}

void KObjectsDataService::save(const KObject& kObject) {
    if (!addRow(*cacheTable_, *logger_, JSON(kObject), {{"name", kObject.name}, {kCacheEntryType, "kObject"}}, "save(_:)")) {
        return;
    }
    log("save(_:), kObject.name: " + kObject.name);
}

void KObjectsDataService::saveKeyPrefixes(const std::vector<KObject>& kObjects) {
    std::map<std::string, std::string> prefixes;
    for (const auto& kObject : kObjects) {
        if (kObject.keyPrefix) prefixes[*kObject.keyPrefix] = kObject.name;
    }
    if (!addRow(*cacheTable_, *logger_, JSON(prefixes), {{kCacheEntryType, "keyPrefixes"}}, "saveKeyPrefixes(_:)")) return;
    log("saveKeyPrefixes(_:)");
}

void KObjectsDataService::saveKeyPrefix(const std::string& keyPrefix, const std::string& name) {
    if (!addRow(*cacheTable_, *logger_, JSON(name), {{kCacheEntryType, "keyPrefix"}, {"keyPrefix", keyPrefix}},
                "saveKeyPrefix(_:for:)")) {
        return;
    }
    log("saveKeyPrefix(_:for:), saved name: " + name + " for keyPrefix: " + keyPrefix);
}

void KObjectsDataService::save(const std::optional<std::string>& listViewType, const std::string& id) {
    if (!addRow(*cacheTable_, *logger_, listViewType ? JSON(*listViewType) : JSON(nullptr),
                {{"id", id}, {kCacheEntryType, "listView"}}, "save(_:for:)")) {
        return;
    }
    log("save(_:for:), id: " + id + ", listViewType: " + listViewType.value_or("null type"));
}

void KObjectsDataService::enforceCacheCount() {
    for (const char* kind : {"keyPrefix", "kObject", "listView"}) keepNewestRows(*cacheTable_, *logger_, kind, kMaxItemRows);
}

void KObjectsDataService::log(const std::string& message, LogLevel level) const { logger_->log(message, level); }

}  // namespace hestrand
