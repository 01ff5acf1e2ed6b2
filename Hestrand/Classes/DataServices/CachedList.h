// A downloaded list of named items kept in a cache table: the part that the object-description and
// theme data services share. It tells the state of the stored list, loads the list when the stored one
// is not valid, downloads and stores it (the list row, then its download time), looks an item up by
// name (its own row, then the stored list, then a download) and looks many names up at once. What
// differs between the services (row kinds, path, decoding, log texts) comes in its Settings.
//
// Log texts are built from the names in Settings: with list name "Themes", "loadThemes(completion:)",
// "fetchedThemes()" and "cachedThemes()"; with item name "Theme", "cachedTheme(for:)"; with item kind
// "theme", "save(_:), theme.name: ".
//
// Thread safety: every operation may be called from any thread. Bulk lookups start each key on the
// serial queue named in Settings; steps after a download run on the transport's thread. Download
// callbacks hold the list weakly: a list gone before an answer stores and logs nothing, and maps errors
// without logging, but the completion is still called.
#pragma once

#include "Hestrand/Classes/DataServices/CacheState.h"
#include "Hestrand/Classes/DataServices/CacheTableRows.h"
#include "Hestrand/Classes/DataServices/FetchTimestamp.h"
#include "Hestrand/Classes/DataServices/LookupJoin.h"
#include "Hestrand/Classes/DataServices/MetadataRequest.h"
#include "Hestrand/Classes/DataServices/RequiredAPI.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Result.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hestrand {

// Item: a type with a `name` and JSON conversions. Error: a service error with invalidUrl(), noData()
// and map(error, logger).
template <class Item, class Error>
class CachedList : public std::enable_shared_from_this<CachedList<Item, Error>> {
public:
    using Items = std::vector<Item>;
    template <class T>
    using Completion = std::function<void(platform::foundation::Result<T>)>;
    using LoadCompletion = std::function<void(std::optional<Error>)>;
    using Named = std::pair<std::string, std::optional<Item>>;

    struct Settings {
        std::string listKind;  // the kind of the list row, also the list's name in log texts ("themes")
        std::string itemKind;  // the kind of a per-item row, also an item's name in log texts ("theme")
        std::string listName;  // names the list's operations ("Themes")
        std::string itemName;  // names the item's operations ("Theme")
        std::string path;
        std::string timestampKey;
        std::string queueLabel;
        // Reads the list from a download.
        std::function<platform::foundation::Result<Items>(const platform::foundation::Data&)> decode;
        // Runs after the list row is added, before the download time is stored.
        std::function<void(const Items&)> listStored;
        bool logsFetch = false;   // logs "fetched<listName>()" before sending
        std::string lookupLog;    // when set, logged with the name (or "null type") before each lookup
        std::string notFoundLog;  // when set, logged with the name when the stored list lacks it
    };

    // REQUIRES: the capabilities of `api` are set; `table` was opened with `clock`.
    static std::shared_ptr<CachedList> create(RequiredAPI api, std::shared_ptr<platform::foundation::Clock> clock,
                                              std::shared_ptr<tessaline::CacheTable> table, double cacheTimeout,
                                              Settings settings) {
        return std::shared_ptr<CachedList>(
            new CachedList(std::move(api), std::move(clock), std::move(table), cacheTimeout, std::move(settings)));
    }
    CachedList(const CachedList&) = delete;
    CachedList& operator=(const CachedList&) = delete;

    // empty without a list row; expired when the download time is missing or more than the cache
    // timeout away from now; else valid.
    CacheState cacheState() const {
        return listCacheState(*table_, *cache_, settings_.listKind, settings_.timestampKey, clock_->now(),
                              cacheTimeout_);
    }

    // With a valid list: calls `completion` with nothing before returning. Otherwise downloads and stores
    // the list and calls it with nothing, or with the (logged) error of a failed download.
    void load(LoadCompletion completion) {
        const std::string operation = "load" + settings_.listName + "(completion:)";
        log(operation + ", cacheState: " + std::string(cacheStateName(cacheState())));
        if (cacheState() == CacheState::valid) {
            if (completion) completion(std::nullopt);
            return;
        }
        fetch([weak = this->weak_from_this(), operation, completion](platform::foundation::Result<Items> result) {
            auto self = weak.lock();
            if (result.isFailure()) {
                auto error = Error::map(result.error(), self ? self->logger_.get() : nullptr);
                if (completion) completion(std::move(error));
                return;
            }
            if (self) self->log(operation + ", fetch completed");
            if (completion) completion(std::nullopt);
        });
    }

    // Downloads the list and stores it while the list lives.
    void fetch(Completion<Items> completion) {
        const std::string operation = "fetched" + settings_.listName + "()";
        if (settings_.logsFetch) log(operation);
        auto request = makeMetadataRequest(settings_.path, std::nullopt);
        if (!request) return completion(fail<Items>(Error::invalidUrl()));
        network_->sendRequest(
            *request, [weak = this->weak_from_this(), decode = settings_.decode, operation, completion](
                          std::optional<platform::foundation::Data> data, platform::foundation::ErrorPtr error, auto) {
                auto self = weak.lock();
                if (!error && !data) error = platform::foundation::makeError(Error::noData());
                auto decoded = error ? platform::foundation::Result<Items>::failure(error) : decode(*data);
                if (decoded.isFailure())
                    return completion(fail<Items>(Error::map(decoded.error(), self ? self->logger_.get() : nullptr)));
                if (self) {
                    self->save(decoded.value());
                    self->log(operation + ", " + self->settings_.listKind + " was fetched then cached");
                }
                completion(std::move(decoded));
            });
    }

    // The item named `name` (none without a name): its own row, else the stored list (storing the item's
    // row when found), else a download.
    void item(const std::optional<std::string>& name, Completion<std::optional<Item>> completion) {
        using Answer = std::optional<Item>;
        if (!settings_.lookupLog.empty()) log(settings_.lookupLog + name.value_or("null type"));
        if (auto cached = cachedItem(name))
            return completion(platform::foundation::Result<Answer>::success(std::move(cached)));
        if (auto items = cachedList()) {
            auto found = findByName(*items, name);
            if (found) {
                save(*found);
            } else if (name && !settings_.notFoundLog.empty()) {
                log(settings_.notFoundLog + *name);
            }
            return completion(platform::foundation::Result<Answer>::success(std::move(found)));
        }
        fetch([weak = this->weak_from_this(), name, completion](platform::foundation::Result<Items> items) {
            if (items.isFailure()) return completion(platform::foundation::Result<Answer>::failure(items.error()));
            auto found = findByName(items.value(), name);
            if (found) {
                if (auto self = weak.lock()) self->save(*found);
            }
            completion(platform::foundation::Result<Answer>::success(std::move(found)));
        });
    }

    // Looks each name up (see item) and reports the names with their items in the order of `names`, or
    // the first failure.
    void itemsNamed(const std::vector<std::string>& names, Completion<std::vector<Named>> report) {
        lookUpEach<Named>(
            names,
            [self = this->shared_from_this()](const std::string& name, Completion<Named> done) {
                self->item(name, [name, done](platform::foundation::Result<std::optional<Item>> item) {
                    if (item.isFailure()) return done(platform::foundation::Result<Named>::failure(item.error()));
                    done(platform::foundation::Result<Named>::success(Named{name, std::move(item).value()}));
                });
            },
            std::move(report));
    }

    // Starts `lookUp` for each key on the queue and reports the entries in the order of `keys`, or the
    // first failure. `lookUp` is kept until every key has started.
    template <class Entry>
    void lookUpEach(const std::vector<std::string>& keys,
                    std::function<void(const std::string&, Completion<Entry>)> lookUp,
                    Completion<std::vector<Entry>> report) {
        auto collect = joinLookups<Entry>(keys.size(), std::move(report));
        for (std::size_t index = 0; index < keys.size(); ++index) {
            queue_->async([lookUp, key = keys[index], index, collect] {
                lookUp(key, [index, collect](platform::foundation::Result<Entry> entry) {
                    collect(index, std::move(entry));
                });
            });
        }
    }

private:
    CachedList(RequiredAPI api, std::shared_ptr<platform::foundation::Clock> clock,
               std::shared_ptr<tessaline::CacheTable> table, double cacheTimeout, Settings settings)
        : network_(std::move(api.network)),
          cache_(std::move(api.cache)),
          logger_(std::move(api.logger)),
          clock_(std::move(clock)),
          table_(std::move(table)),
          cacheTimeout_(cacheTimeout),
          settings_(std::move(settings)),
          queue_(platform::dispatch::DispatchQueue::makeSerial(settings_.queueLabel,
                                                               platform::dispatch::QualityOfService::userInitiated)) {}

    template <class T>
    static platform::foundation::Result<T> fail(Error error) {
        return platform::foundation::Result<T>::failure(platform::foundation::makeError(std::move(error)));
    }

    static std::optional<Item> findByName(const Items& items, const std::optional<std::string>& name) {
        if (!name) return std::nullopt;
        const auto found =
            std::find_if(items.begin(), items.end(), [&](const Item& item) { return item.name == *name; });
        if (found == items.end()) return std::nullopt;
        return *found;
    }

    std::optional<Items> cachedList() {
        const std::string operation = "cached" + settings_.listName + "()";
        return readRow<Items>(*table_, *logger_, {{kCacheEntryType, settings_.listKind}}, operation, operation);
    }

    std::optional<Item> cachedItem(const std::optional<std::string>& name) {
        if (!name) return std::nullopt;
        const std::string operation = "cached" + settings_.itemName + "(for:)";
        return readRow<Item>(*table_, *logger_, {{kCacheEntryType, settings_.itemKind}, {"name", *name}},
                             operation + ", name: " + *name + ", was retrieved from cache", operation);
    }

    void save(const Items& items) {
        if (!addRow(*table_, *logger_, platform::foundation::JSON(items), {{kCacheEntryType, settings_.listKind}},
                    "save(_:)")) {
            return;
        }
        log("save(_:)");
        if (settings_.listStored) settings_.listStored(items);
        cache_->save(encodeFetchTimestamp(clock_->now()), settings_.timestampKey);
    }

    void save(const Item& item) {
        if (!addRow(*table_, *logger_, platform::foundation::JSON(item),
                    {{"name", item.name}, {kCacheEntryType, settings_.itemKind}}, "save(_:)")) {
            return;
        }
        log("save(_:), " + settings_.itemKind + ".name: " + item.name);
    }

    void log(const std::string& message) const { logger_->log(message, tessaline::LogLevel::info); }

    const std::shared_ptr<tessaline::Network> network_;
    const std::shared_ptr<tessaline::Cache> cache_;
    const std::shared_ptr<tessaline::Logger> logger_;
    const std::shared_ptr<platform::foundation::Clock> clock_;
    const std::shared_ptr<tessaline::CacheTable> table_;
    const double cacheTimeout_;
    const Settings settings_;
    const std::shared_ptr<platform::dispatch::DispatchQueue> queue_;
};

}  // namespace hestrand
