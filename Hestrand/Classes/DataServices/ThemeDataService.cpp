/*
 * Configures a CachedList for themes and adapts its answers to this service's interface. The
 * constructor opens the cache table and shares it with the list, which does the loading and
 * lookups. State and load calls pass straight through, whereas themes turns the list's name and
 * item pairs into a map. The destructor trims the same table.
 */
#include "Hestrand/Classes/DataServices/ThemeDataService.h"

#include "Hestrand/Classes/DataServices/CachedList.h"
#include "Hestrand/Classes/DataServices/CacheTableRows.h"
#include "Hestrand/Classes/DataServices/JSONCoding.h"
#include "Platform/Foundation/JSON.h"

namespace hestrand {

using platform::foundation::Data;
using platform::foundation::JSON;
using platform::foundation::Result;
using tessaline::LogLevel;

namespace {

CachedList<ThemeItem, ThemeDataServiceError>::Settings themeListSettings() {
    CachedList<ThemeItem, ThemeDataServiceError>::Settings settings;
    settings.listKind = "themes";
    settings.itemKind = "theme";
    settings.listName = "Themes";
    settings.itemName = "Theme";
    settings.path = "/services/data/v50.0/theme";
    settings.timestampKey = ThemeDataService::kFetchTimestampKey;
    settings.queueLabel = "ThemeDataService.queue";
    // The answer wraps its items in a ThemeResponse, so the decoder unwraps them and gives the
    // list a plain vector.
    settings.decode = [](const Data& data) {
        return decodeJSONWith<std::vector<ThemeItem>>(
            data, [](const JSON& json) { return json.get<ThemeResponse>().themeItems; });
    };
    settings.logsFetch = true;
    settings.notFoundLog = "theme(for:), no theme was found for name: ";
    return settings;
}

}  // namespace

std::shared_ptr<ThemeDataService> ThemeDataService::create(RequiredAPI api, double cacheTimeout,
                                                           std::shared_ptr<platform::foundation::Clock> clock) {
    return std::shared_ptr<ThemeDataService>(new ThemeDataService(std::move(api), cacheTimeout, std::move(clock)));
}

// Members are initialised in the order the class declares them, and this relies on it: clock_ must
// be set before it is dereferenced to open the table, and the logger and cache are read from api
// before api is moved into the list. Reordering the fields would break that.
ThemeDataService::ThemeDataService(RequiredAPI api, double cacheTimeout,
                                   std::shared_ptr<platform::foundation::Clock> clock)
    : logger_(api.logger),
      clock_(std::move(clock)),
      cacheTable_(openCacheTable(api.cache, kTableKey, *clock_)),
      themes_(CachedList<ThemeItem, ThemeDataServiceError>::create(std::move(api), clock_, cacheTable_, cacheTimeout,
                                                                   themeListSettings())) {}

// The body runs before the members are destroyed, so the table and logger are still usable here.
ThemeDataService::~ThemeDataService() { keepNewestRows(*cacheTable_, *logger_, "theme", kMaxItemRows); }

CacheState ThemeDataService::cacheState() const { return themes_->cacheState(); }

void ThemeDataService::loadThemes(LoadCompletion completion) { themes_->load(std::move(completion)); }

void ThemeDataService::themes(const std::vector<std::string>& names, ThemesCompletion completion) {
    using Named = std::pair<std::string, std::optional<ThemeItem>>;
    using Answer = std::map<std::string, ThemeItem>;
    // The callback holds the service strongly, so the trimming in the destructor cannot run while
    // it is pending. shared_from_this needs a shared owner, which create provides. The completion
    // is called unchecked and must be set.
    themes_->itemsNamed(names, [self = shared_from_this(), completion](Result<std::vector<Named>> result) {
        if (result.isFailure()) return completion(Result<Answer>::failure(result.error()));
        Answer answer;
        for (auto& [name, item] : result.value()) {
            if (item) {
                answer.insert_or_assign(name, std::move(*item));
            } else {
                // For a repeated name the last pair wins: an item for A followed by an empty
                // result for A leaves A out of the map.
                answer.erase(name);
            }
            self->log("themes(for:): name: " + name);
        }
        completion(Result<Answer>::success(std::move(answer)));
    });
}

void ThemeDataService::log(const std::string& message, LogLevel level) const { logger_->log(message, level); }

}  // namespace hestrand
