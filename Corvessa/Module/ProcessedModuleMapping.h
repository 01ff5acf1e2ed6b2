// A module mapping resolved against the server base URL: the URL of each specifier's module and, with
// bundling, the specifiers each bundle URL carries; and the download plan that picks the URLs to fetch.
//
// With bundling and an index map, the index gives specifier -> URL and the imports give bundle -> list;
// otherwise the imports are inverted into specifier -> URL and there is no bundle map. URL texts that do
// not resolve drop their entry. With a bundle map, `downloadURLs` is a greedy cover: pass after pass the
// bundle that serves the most specifiers still uncovered.
//
// Thread safety: an immutable value.
#pragma once

#include "Corvessa/Export.h"
#include "Corvessa/Module/ModuleMapping.h"
#include "Platform/Foundation/URL.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvessa {

// Orders URLs by their absolute text, so containers of URLs iterate deterministically.
struct CORVESSA_EXPORT URLLess {
    bool operator()(const platform::foundation::URL& a, const platform::foundation::URL& b) const {
        return a.absoluteString() < b.absoluteString();
    }
};

using URLSet = std::set<platform::foundation::URL, URLLess>;

class CORVESSA_EXPORT ProcessedModuleMapping {
public:
    using SpecifierURLMap = std::map<std::string, platform::foundation::URL>;
    using BundleMap = std::map<platform::foundation::URL, std::vector<std::string>, URLLess>;

    ProcessedModuleMapping(const ModuleMapping& moduleMapping, const platform::foundation::URL& baseURL,
                           bool useBundling);
    // A plan over URLs already known, with no bundle map.
    explicit ProcessedModuleMapping(SpecifierURLMap specifierURLMap);

    const SpecifierURLMap& specifierURLMap() const { return specifierURLMap_; }
    const std::optional<BundleMap>& bundlingURLSpecifiersMap() const { return bundlingURLSpecifiersMap_; }

    // The URLs to fetch so that `specifiers` arrive, each once. A specifier that no URL serves is logged
    // as a warning (module) and left out; the URLs found for the others are still returned.
    URLSet downloadURLs(const std::vector<std::string>& specifiers) const;

private:
    static void findBundlingURLSet(const std::vector<std::string>& covering, const BundleMap& urlToSpecifiersMap,
                                   URLSet& result);

    SpecifierURLMap specifierURLMap_;
    std::optional<BundleMap> bundlingURLSpecifiersMap_;
};

}  // namespace corvessa
