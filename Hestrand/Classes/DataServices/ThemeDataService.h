// Downloads the platform's theme list ("/services/data/v50.0/theme") into the cache table
// "OPS_ThemesCacheTable" with a download time ("ops.theme.fetch.timestamp"), and answers the theme items
// of object names, from a per-name row first, then the stored list, then a download.
//
// Every store adds a row ("themes": the whole list; "theme": one item with its "name"); reads take the
// newest matching row. "theme" rows are cut to the newest 100 when the service is destroyed; the table
// drops rows older than seven days when it is opened.
//
// Thread safety: every operation may be called from any thread. `themes` starts each name's lookup on
// the serial queue "ThemeDataService.queue"; steps after a download run on the transport's thread.
// Download callbacks hold the service weakly: a service gone before an answer stores and logs nothing,
// but the completion is still called.
#pragma once

#include "Hestrand/Classes/DataServices/CacheState.h"
#include "Hestrand/Classes/DataServices/RequiredAPI.h"
#include "Hestrand/Classes/DataServices/ThemeDataServiceError.h"
#include "Hestrand/Classes/Models/ThemeItem.h"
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

class HESTRAND_EXPORT ThemeDataService : public std::enable_shared_from_this<ThemeDataService> {
public:
    using ThemesCompletion = std::function<void(platform::foundation::Result<std::map<std::string, ThemeItem>>)>;
    using LoadCompletion = std::function<void(std::optional<ThemeDataServiceError>)>;

    static constexpr const char* kTableKey = "OPS_ThemesCacheTable";
    static constexpr const char* kFetchTimestampKey = "ops.theme.fetch.timestamp";
    static constexpr std::size_t kMaxItemRows = 100;

    // Opens (or makes) the table, dropping rows older than seven days. Sends nothing.
    // The service shares `clock`: a network answer may keep the service alive past its owner.
    // REQUIRES: the capabilities of `api` are set.
    static std::shared_ptr<ThemeDataService> create(
        RequiredAPI api, double cacheTimeout,
        std::shared_ptr<platform::foundation::Clock> clock = platform::foundation::Clock::sharedSystem());
    // Cuts the "theme" rows to the newest 100.
    ~ThemeDataService();
    ThemeDataService(const ThemeDataService&) = delete;
    ThemeDataService& operator=(const ThemeDataService&) = delete;

    // empty without a "themes" row; expired when the download time is missing or more than the cache
    // timeout away from now; else valid.
    CacheState cacheState() const;

    // With a valid list: calls `completion` with nothing before returning. Otherwise downloads and stores
    // the list and calls it with nothing, or with the (logged) error of a failed download.
    void loadThemes(LoadCompletion completion);

    // The theme item of each name that has one (names without one are absent). Each name that finds no
    // stored list downloads the list. Fails as a whole when a download fails.
    void themes(const std::vector<std::string>& names, ThemesCompletion completion);

private:
    ThemeDataService(RequiredAPI api, double cacheTimeout, std::shared_ptr<platform::foundation::Clock> clock);

    void log(const std::string& message, tessaline::LogLevel level = tessaline::LogLevel::info) const;

    const std::shared_ptr<tessaline::Logger> logger_;
    const std::shared_ptr<platform::foundation::Clock> clock_;
    const std::shared_ptr<tessaline::CacheTable> cacheTable_;
    const std::shared_ptr<CachedList<ThemeItem, ThemeDataServiceError>> themes_;
};

}  // namespace hestrand
