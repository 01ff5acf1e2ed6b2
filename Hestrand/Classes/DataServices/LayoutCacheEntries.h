// What the layout and compact layout data services share about their per-type cache entries (a layout
// with its download time, under the key prefix plus the object API name): reading an entry with the
// services' log lines, the names still to fetch, and a name list joined for a request or a log line.
//
// Thread safety: free functions; each has the threading of the cache and logger it is given.
#pragma once

#include "Hestrand/Classes/DataServices/JSONCoding.h"
#include "Hestrand/Export.h"
#include "Tessaline/Cache.h"
#include "Tessaline/Logger.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hestrand {

// The entry under `key`, read with `read`. Logs "load(key:): No data from cache" and answers nothing when
// the cache has no entry; logs "load(key:): Failed to decode: <error>" as an error and answers nothing
// when the entry does not read.
template <class Entry, class Reader>
std::optional<Entry> loadLayoutEntry(tessaline::Cache& cache, tessaline::Logger& logger, const std::string& key,
                                     Reader&& read) {
    auto data = cache.load(key);
    if (!data) {
        logger.log("load(key:): No data from cache", tessaline::LogLevel::info);
        return std::nullopt;
    }
    auto entry = decodeJSONWith<Entry>(*data, std::forward<Reader>(read));
    if (entry.isFailure()) {
        logger.log("load(key:): Failed to decode: " + entry.error()->description(), tessaline::LogLevel::error);
        return std::nullopt;
    }
    return std::move(entry).value();
}

// The names, in order, for which no layout in `layouts` has that `objectType`.
template <class Layout>
std::vector<std::string> namesWithoutLayout(const std::vector<std::string>& names, const std::vector<Layout>& layouts) {
    std::vector<std::string> missing;
    for (const auto& name : names) {
        const bool hasLayout =
            std::any_of(layouts.begin(), layouts.end(), [&](const Layout& l) { return l.objectType == name; });
        if (!hasLayout) missing.push_back(name);
    }
    return missing;
}

// The names with `separator` between each two.
HESTRAND_EXPORT std::string joinNames(const std::vector<std::string>& names, const std::string& separator);

}  // namespace hestrand
