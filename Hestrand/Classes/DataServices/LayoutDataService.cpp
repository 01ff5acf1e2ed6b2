/*
 * Answers layout requests from the cache and asks the network for just the names it lacks.
 * layoutForApiName loads each name, hands the rest to getLayoutFromNetwork and merges both lists
 * in the callback. A decoded download goes to the completion first and into the cache afterwards,
 * so a repeat request made inside the completion can still miss it. load and save share one clock
 * and one stored time format, which the expiry check depends on.
 */
#include "Hestrand/Classes/DataServices/LayoutDataService.h"

#include "Hestrand/Classes/DataServices/JSONCoding.h"
#include "Hestrand/Classes/DataServices/LayoutCacheEntries.h"
#include "Hestrand/Classes/DataServices/MetadataRequest.h"
#include "Platform/Foundation/JSON.h"

namespace hestrand {

using platform::foundation::Data;
using platform::foundation::Date;
using platform::foundation::ErrorPtr;
using platform::foundation::JSON;
using tessaline::LogLevel;

namespace {

constexpr const char* kSearchLayoutPath = "/services/data/v50.0/search/layout";

struct ObjectLayoutInfoCacheEntry {
    ObjectLayoutInfo objectLayoutInfo;
    Date downloadedTime;
};

// A missing key or a time that is not a number throws, so a damaged entry never yields a layout
// with an invented download time.
ObjectLayoutInfoCacheEntry readCacheEntry(const JSON& json) {
    const auto& time = json.at("downloadedTime");
    if (!time.is_number()) throw JSON::type_error::create(302, "\"downloadedTime\" must be a number", &json);
    return ObjectLayoutInfoCacheEntry{json.at("objectLayoutInfo").get<ObjectLayoutInfo>(),
                                      Date::fromSecondsSinceReferenceDate(time.get<double>())};
}

}  // namespace

std::shared_ptr<LayoutDataService> LayoutDataService::create(RequiredAPI api, double cacheTimeout,
                                                             std::shared_ptr<platform::foundation::Clock> clock) {
    return std::shared_ptr<LayoutDataService>(new LayoutDataService(std::move(api), cacheTimeout, std::move(clock)));
}

LayoutDataService::LayoutDataService(RequiredAPI api, double cacheTimeout,
                                     std::shared_ptr<platform::foundation::Clock> clock)
    : network_(std::move(api.network)),
      cache_(std::move(api.cache)),
      logger_(std::move(api.logger)),
      cacheTimeout_(cacheTimeout),
      clock_(std::move(clock)) {}

void LayoutDataService::layoutForApiName(const std::vector<std::string>& apiNames, LayoutCompletion completion) {
    std::vector<ObjectLayoutInfo> cached;
    for (const auto& name : apiNames) {
        if (auto layout = load(kKeyPrefix + name)) cached.push_back(std::move(*layout));
    }
    // Each name adds at most one layout, so equal sizes mean that every lookup hit. Repeated names
    // count each time: a cached \"A\" requested twice gives two layouts. An empty request compares
    // 0 with 0 and completes here without touching the network.
    if (cached.size() == apiNames.size()) {
        if (completion) completion(std::move(cached), std::nullopt);
        return;
    }
    // With A, B and C requested and only B cached, the request asks for \"A,C\". The callback owns
    // a copy of the cached list because the answer may arrive after this call has returned.
    getLayoutFromNetwork(
        namesWithoutLayout(apiNames, cached),
        [weak = weak_from_this(), cached, completion](std::optional<std::vector<ObjectLayoutInfo>> downloaded,
                                                      std::optional<KObjectsDataServiceError> error) {
            if (downloaded) {
                // The result does not follow the request order: for A, B, C with B cached, the
                // downloaded A and C come first and B last. Callers need to match on objectType,
                // not on position.
                downloaded->insert(downloaded->end(), cached.begin(), cached.end());
                if (completion) completion(std::move(downloaded), std::nullopt);
                return;
            }
            if (error) {
                if (auto self = weak.lock()) {
                    self->log("layoutForApiName(_:completion:): Network request error:  " + error->description(),
                              LogLevel::error);
                }
            }
            if (completion) completion(cached, std::move(error));
        });
}

// Calls completion without testing it, so it must not be empty. layoutForApiName meets this by
// passing its own lambda, which checks the caller's completion itself.
void LayoutDataService::getLayoutFromNetwork(const std::vector<std::string>& names, LayoutCompletion completion) {
    auto request = makeMetadataRequest(kSearchLayoutPath, joinNames(names, ","));
    if (!request) return completion(std::nullopt, std::nullopt);
    network_->sendRequest(*request, [weak = weak_from_this(), completion](std::optional<Data> data, ErrorPtr error,
                                                                          auto) {
        // Locked once for the whole callback: if the service is still there, it stays alive
        // through the completion, even when that drops the last outside reference, and can save
        // afterwards.
        auto self = weak.lock();
        // Missing data alone decides failure; an error that arrives together with data is ignored.
        // The transport's own error text goes only to the log, while the caller sees the plain
        // network kind.
        if (!data) {
            if (error && self) {
                self->log("getLayoutFromNetwork(_:completion:): Network request error:  " + error->description(),
                          LogLevel::error);
            }
            return completion(std::nullopt, KObjectsDataServiceError::network());
        }
        auto layouts = decodeJSON<std::vector<ObjectLayoutInfo>>(*data);
        if (layouts.isFailure()) {
            if (self) {
                self->log("getLayoutFromNetwork(_:completion:): Failed to decode: " + layouts.error()->description(),
                          LogLevel::error);
            }
            return completion(std::nullopt, KObjectsDataServiceError::decoding());
        }
        // The list is not moved into the completion because saveLayouts still needs it on the next
        // line.
        completion(layouts.value(), std::nullopt);
        if (self) self->saveLayouts(layouts.value());
    });
}

std::optional<ObjectLayoutInfo> LayoutDataService::load(const std::string& key) {
    auto entry = loadLayoutEntry<ObjectLayoutInfoCacheEntry>(*cache_, *logger_, key, readCacheEntry);
    if (!entry) return std::nullopt;
    // Only an age strictly above the timeout expires: with a timeout of 60, an entry aged 60
    // seconds stays and one aged 61 is removed. The entry was already decoded, so removing it does
    // not affect the layout returned below, and the next lookup misses.
    if (clock_->now().secondsSince(entry->downloadedTime) > cacheTimeout_) cache_->remove(key);
    return std::move(entry->objectLayoutInfo);
}

// Keys come from the objectType in the answer, so a requested name that the answer leaves out gets
// no entry and is requested again next time.
void LayoutDataService::saveLayouts(const std::vector<ObjectLayoutInfo>& layouts) {
    for (const auto& layout : layouts) save(kKeyPrefix + layout.objectType, layout);
}

void LayoutDataService::save(const std::string& key, const ObjectLayoutInfo& layout) {
    // The member names and the time format must match what readCacheEntry expects, or saved
    // entries would no longer load.
    auto data =
        encodeJSON(JSON{{"objectLayoutInfo", layout}, {"downloadedTime", clock_->now().secondsSinceReferenceDate()}});
    if (data.isFailure()) {
        return log("save(key:objectLayoutInfo:): Failed to encode: " + data.error()->description(), LogLevel::error);
    }
    cache_->save(data.value(), key);
}

void LayoutDataService::log(const std::string& message, LogLevel level) const { logger_->log(message, level); }

}  // namespace hestrand
