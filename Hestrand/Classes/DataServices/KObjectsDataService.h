// Downloads the platform's object descriptions ("/services/data/v50.0/kobjects") into the cache table
// "OPS_KObjectsCacheTable" with a download time ("ops.kobject.fetch.timestamp"), and answers lookups by
// record id (through the id's three-character key prefix; for a list-view id also the object type the
// list view shows, found with an XOQL query) and by object API name.
//
// The table holds the whole list ("kObjects"), its key-prefix dictionary ("keyPrefixes") and small
// per-item rows ("kObject", "keyPrefix", "listView") so that repeated lookups read little. Every write
// adds a row; every read takes the newest matching row. Per-item kinds are cut to their 100 newest rows
// when the service is destroyed; the table drops rows older than seven days when it is opened.
//
// Thread safety: every operation may be called from any thread. Bulk lookups start each item on the
// serial queue "KObjectsDataService.queue"; steps after a download run on the transport's thread.
// Completions run on the thread that produced the last value, never on a queue chosen for the caller.
// Download callbacks hold the service weakly: a service gone before an answer stores and logs nothing,
// but the completion is still called.
#pragma once

#include "Hestrand/Classes/DataServices/CacheState.h"
#include "Hestrand/Classes/DataServices/KObjectsDataServiceError.h"
#include "Hestrand/Classes/DataServices/RequiredAPI.h"
#include "Hestrand/Classes/Models/KObject.h"
#include "Hestrand/Export.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Result.h"
#include "Tessaline/CacheTable.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hestrand {

template <class Item, class Error>
class CachedList;

class HESTRAND_EXPORT KObjectsDataService : public std::enable_shared_from_this<KObjectsDataService> {
public:
    // The object type of an id and, for a list-view id, the object type the list view shows.
    struct TypeAndInstance {
        std::optional<KObject> type;
        std::optional<KObject> instance;
    };
    using IdsCompletion = std::function<void(platform::foundation::Result<std::map<std::string, TypeAndInstance>>)>;
    using NamesCompletion =
        std::function<void(platform::foundation::Result<std::map<std::string, std::optional<KObject>>>)>;
    using LoadCompletion = std::function<void(std::optional<KObjectsDataServiceError>)>;

    static constexpr const char* kTableKey = "OPS_KObjectsCacheTable";
    static constexpr const char* kFetchTimestampKey = "ops.kobject.fetch.timestamp";
    static constexpr std::size_t kMaxItemRows = 100;

    // Opens (or makes) the table, dropping rows older than seven days. Sends nothing.
    // The service shares `clock`: a network answer may keep the service alive past its owner.
    // REQUIRES: the capabilities of `api` are set.
    static std::shared_ptr<KObjectsDataService> create(
        RequiredAPI api, double cacheTimeout,
        std::shared_ptr<platform::foundation::Clock> clock = platform::foundation::Clock::sharedSystem());
    // Cuts the per-item kinds to their newest 100 rows.
    ~KObjectsDataService();
    KObjectsDataService(const KObjectsDataService&) = delete;
    KObjectsDataService& operator=(const KObjectsDataService&) = delete;

    // empty without a stored list; expired when the download time is missing or more than the cache
    // timeout away from now; else valid.
    CacheState cacheState() const;

    // With a valid list: calls `completion` with nothing before returning. Otherwise downloads and stores
    // the list and calls it with nothing, or with the (logged) error of a failed download.
    void loadKObjects(LoadCompletion completion);

    // One entry per id (a repeated id once). Ids whose key prefix is unknown answer no type. Fails as a
    // whole when any lookup fails (a download or the list-view query).
    void kObjectsForIds(const std::vector<std::string>& ids, IdsCompletion completion);
    // One entry per name: the description with exactly that name, or none. Downloads the list when none
    // is stored. Fails as a whole when a download fails.
    void kObjectsForNames(const std::vector<std::string>& names, NamesCompletion completion);

private:
    template <class T>
    using Completion = std::function<void(platform::foundation::Result<T>)>;

    KObjectsDataService(RequiredAPI api, double cacheTimeout, std::shared_ptr<platform::foundation::Clock> clock);

    void fetchedListViewType(const std::string& id, Completion<std::optional<std::string>> completion);
    void kObjectForId(const std::string& id, Completion<std::optional<KObject>> completion);
    void instanceKObject(const std::string& id, Completion<std::optional<KObject>> completion);
    void listViewKObject(const std::string& id, Completion<std::optional<KObject>> completion);
    void kObjectAsIdTuple(const std::string& id, Completion<std::pair<std::string, TypeAndInstance>> completion);

    std::optional<std::string> name(const std::string& id);
    std::optional<std::map<std::string, std::string>> cachedKeyPrefixes();
    std::optional<std::string> cachedName(const std::string& keyPrefix);
    // Outer none: no row. Inner none: the list view is stored as having no type.
    std::optional<std::optional<std::string>> cachedListViewType(const std::string& id);

    void saveKeyPrefix(const std::string& keyPrefix, const std::string& name);
    void save(const std::optional<std::string>& listViewType, const std::string& id);
    void enforceCacheCount();

    void log(const std::string& message, tessaline::LogLevel level = tessaline::LogLevel::info) const;

    const std::shared_ptr<tessaline::Network> network_;
    const std::shared_ptr<tessaline::Logger> logger_;
    const std::shared_ptr<platform::foundation::Clock> clock_;
    const std::shared_ptr<tessaline::CacheTable> cacheTable_;
    const std::shared_ptr<CachedList<KObject, KObjectsDataServiceError>> kObjects_;
};

}  // namespace hestrand
