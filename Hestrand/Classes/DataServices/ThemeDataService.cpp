#include "Hestrand/Classes/DataServices/ThemeDataService.h"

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

constexpr const char* kThemePath = "/services/data/v50.0/theme";

std::optional<ThemeItem> findByName(const std::vector<ThemeItem>& themes, const std::string& name) {
    const auto found = std::find_if(themes.begin(), themes.end(), [&](const ThemeItem& item) { return item.name == name; });
    if (found == themes.end()) return std::nullopt;
    return *found;
}

}  // namespace

std::shared_ptr<ThemeDataService> ThemeDataService::create(RequiredAPI api, double cacheTimeout,
                                                           std::shared_ptr<platform::foundation::Clock> clock) {
    return std::shared_ptr<ThemeDataService>(new ThemeDataService(std::move(api), cacheTimeout, std::move(clock)));
}

ThemeDataService::ThemeDataService(RequiredAPI api, double cacheTimeout, std::shared_ptr<platform::foundation::Clock> clock)
    : network_(std::move(api.network)),
      cache_(std::move(api.cache)),
      logger_(std::move(api.logger)),
      clock_(std::move(clock)),
      cacheTable_(openCacheTable(cache_, kTableKey, *clock_)),
      cacheTimeout_(cacheTimeout),
      queue_(platform::dispatch::DispatchQueue::makeSerial("ThemeDataService.queue",
                                                           platform::dispatch::QualityOfService::userInitiated)) {}

ThemeDataService::~ThemeDataService() { enforceCacheCount(); }

CacheState ThemeDataService::cacheState() const {
    return listCacheState(*cacheTable_, *cache_, "themes", kFetchTimestampKey, clock_->now(), cacheTimeout_);
}

void ThemeDataService::loadThemes(LoadCompletion completion) {
    log("loadThemes(completion:), cacheState: " + std::string(cacheStateName(cacheState())));
    if (cacheState() == CacheState::valid) {
        if (completion) completion(std::nullopt);
        return;
    }
    fetchedThemes([weak = weak_from_this(), completion](Result<std::vector<ThemeItem>> result) {
        auto self = weak.lock();
        if (result.isFailure()) {
            auto error = ThemeDataServiceError::map(result.error(), self ? self->logger_.get() : nullptr);
            if (completion) completion(std::move(error));
            return;
        }
        if (self) self->log("loadThemes(completion:), fetch completed");
        if (completion) completion(std::nullopt);
    });
}

void ThemeDataService::themes(const std::vector<std::string>& names, ThemesCompletion completion) {
    auto self = shared_from_this();
    using Entry = std::pair<std::string, std::optional<ThemeItem>>;
    using Answer = std::map<std::string, ThemeItem>;
    auto collect = joinLookups<Entry>(names.size(), [self, completion](Result<std::vector<Entry>> result) {
        if (result.isFailure()) return completion(Result<Answer>::failure(result.error()));
        Answer answer;
        for (auto& [name, item] : result.value()) {
            if (item) {
                answer.insert_or_assign(name, std::move(*item));
            } else {
                answer.erase(name);
            }
            self->log("themes(for:): name: " + name);
        }
        completion(Result<Answer>::success(std::move(answer)));
    });
    for (std::size_t index = 0; index < names.size(); ++index) {
        queue_->async([self, name = names[index], index, collect] {
            self->theme(name, [name, index, collect](Result<std::optional<ThemeItem>> item) {
                if (item.isFailure()) return collect(index, Result<Entry>::failure(item.error()));
                collect(index, Result<Entry>::success(Entry{name, std::move(item).value()}));
            });
        });
    }
}

void ThemeDataService::theme(const std::string& name, Completion<std::optional<ThemeItem>> completion) {
    using Answer = std::optional<ThemeItem>;
    if (auto cached = cachedTheme(name)) return completion(Result<Answer>::success(std::move(cached)));
    if (auto themes = cachedThemes()) {
        auto found = findByName(*themes, name);
        if (found) {
            save(*found);
        } else {
            log("theme(for:), no theme was found for name: " + name);
        }
        return completion(Result<Answer>::success(std::move(found)));
    }
    fetchedThemes([weak = weak_from_this(), name, completion](Result<std::vector<ThemeItem>> themes) {
        if (themes.isFailure()) return completion(Result<Answer>::failure(themes.error()));
        auto found = findByName(themes.value(), name);
        if (found) {
            if (auto self = weak.lock()) self->save(*found);
        }
        completion(Result<Answer>::success(std::move(found)));
    });
}

void ThemeDataService::fetchedThemes(Completion<std::vector<ThemeItem>> completion) {
    using Themes = std::vector<ThemeItem>;
    log("fetchedThemes()");
    auto request = makeMetadataRequest(kThemePath, std::nullopt);
    if (!request) return completion(Result<Themes>::failure(makeError(ThemeDataServiceError::invalidUrl())));
    network_->sendRequest(*request, [weak = weak_from_this(), completion](std::optional<Data> data, ErrorPtr error, auto) {
        auto self = weak.lock();
        if (!error && !data) error = makeError(ThemeDataServiceError::noData());
        Result<Themes> decoded = error ? Result<Themes>::failure(error) : decodeJSONWith<Themes>(*data, [](const JSON& json) {
            return json.get<ThemeResponse>().themeItems;
        });
        if (decoded.isFailure()) {
            auto mapped = ThemeDataServiceError::map(decoded.error(), self ? self->logger_.get() : nullptr);
            return completion(Result<Themes>::failure(makeError(std::move(mapped))));
        }
        if (self) {
            self->save(decoded.value());
            self->log("fetchedThemes(), themes was fetched then cached");
        }
        completion(std::move(decoded));
    });
}

std::optional<ThemeItem> ThemeDataService::cachedTheme(const std::string& name) {
    return readRow<ThemeItem>(*cacheTable_, *logger_, {{kCacheEntryType, "theme"}, {"name", name}},
                              "cachedTheme(for:), name: " + name + ", was retrieved from cache", "cachedTheme(for:)");
}

std::optional<std::vector<ThemeItem>> ThemeDataService::cachedThemes() {
    return readRow<std::vector<ThemeItem>>(*cacheTable_, *logger_, {{kCacheEntryType, "themes"}}, "cachedThemes()",
                                           "cachedThemes()");
}

void ThemeDataService::save(const std::vector<ThemeItem>& themes) {
    if (!addRow(*cacheTable_, *logger_, JSON(themes), {{kCacheEntryType, "themes"}}, "save(_:)")) return;
    log("save(_:)");
    cache_->save(encodeFetchTimestamp(clock_->now()), kFetchTimestampKey);
}

void ThemeDataService::save(const ThemeItem& theme) {
    if (!addRow(*cacheTable_, *logger_, JSON(theme), {{"name", theme.name}, {kCacheEntryType, "theme"}}, "save(_:)")) return;
    log("save(_:), theme.name: " + theme.name);
}

void ThemeDataService::enforceCacheCount() { keepNewestRows(*cacheTable_, *logger_, "theme", kMaxItemRows); }

void ThemeDataService::log(const std::string& message, LogLevel level) const { logger_->log(message, level); }

}  // namespace hestrand
