/*
 * Turns a raw module mapping into resolved URLs and picks the URLs to download. The constructor
 * fills the specifier map and, only when bundling is on and an index map exists, the bundle map.
 * The presence of that bundle map then decides how `downloadURLs` works: by direct lookup per
 * specifier, or by handing over to `findBundlingURLSet`. Nothing changes after construction.
 */
#include "Corvessa/Module/ProcessedModuleMapping.h"

#include "Corvessa/Common/Logger.h"
#include "Corvessa/Common/URLResolution.h"

#include <algorithm>
#include <utility>

namespace corvessa {

using platform::foundation::URL;

ProcessedModuleMapping::ProcessedModuleMapping(const ModuleMapping& moduleMapping, const URL& baseURL,
                                               bool useBundling) {
    if (useBundling && moduleMapping.indexMap) {
        for (const auto& [specifier, text] : *moduleMapping.indexMap) {
            if (auto url = makeURL(text, baseURL)) specifierURLMap_.insert_or_assign(specifier, *url);
        }
        BundleMap bundles;
        for (const auto& [text, specifiers] : moduleMapping.importMap) {
            if (auto url = makeURL(text, baseURL)) bundles.insert_or_assign(*url, specifiers);
        }
        // Set even when no bundle URL resolved: an empty bundle map still sends `downloadURLs`
        // down the bundling path, where everything asked for is then reported as not found.
        bundlingURLSpecifiersMap_ = std::move(bundles);
        return;
    }
    // Inverting first leaves one text for each specifier: if two texts list the same specifier,
    // the one visited last wins.
    std::map<std::string, std::string> inverted;
    for (const auto& [text, specifiers] : moduleMapping.importMap) {
        for (const auto& specifier : specifiers) inverted.insert_or_assign(specifier, text);
    }
    for (const auto& [specifier, text] : inverted) {
        if (auto url = makeURL(text, baseURL)) specifierURLMap_.insert_or_assign(specifier, *url);
    }
}

ProcessedModuleMapping::ProcessedModuleMapping(SpecifierURLMap specifierURLMap)
    : specifierURLMap_(std::move(specifierURLMap)) {}

URLSet ProcessedModuleMapping::downloadURLs(const std::vector<std::string>& specifiers) const {
    URLSet result;
    if (specifiers.empty()) return result;
    if (bundlingURLSpecifiersMap_) {
        findBundlingURLSet(specifiers, *bundlingURLSpecifiersMap_, result);
        return result;
    }
    for (const auto& specifier : specifiers) {
        auto it = specifierURLMap_.find(specifier);
        if (it == specifierURLMap_.end()) {
            Logger::warning("Couldn't find a download URL for specifier " + specifier + "!", Logger::Subsystem::module,
                            Logger::Category::unspecified);
            continue;
        }
        result.insert(it->second);
    }
    return result;
}

// With bundles U1 [a, b], U2 [c] and U3 [b] and `covering` a, b, c, the first pass takes U1 (two
// hits), the second takes U2 for the remaining c, and U3 is never fetched.
void ProcessedModuleMapping::findBundlingURLSet(const std::vector<std::string>& covering,
                                                const BundleMap& urlToSpecifiersMap, URLSet& result) {
    std::vector<std::string> remaining = covering;
    while (!remaining.empty()) {
        const URL* bestURL = nullptr;
        const std::vector<std::string>* bestList = nullptr;
        std::size_t bestDistinct = 0;
        std::size_t bestHits = 0;
        for (const auto& [url, list] : urlToSpecifiersMap) {
            // A list may name a specifier twice; the set makes it count as one hit.
            std::set<std::string> distinct(list.begin(), list.end());
            std::size_t hits = 0;
            for (const auto& specifier : distinct) {
                if (std::find(remaining.begin(), remaining.end(), specifier) != remaining.end()) ++hits;
            }
            bool better = hits > bestHits || (hits == bestHits && bestURL && list.size() > bestDistinct);
            if (hits > 0 && better) {
                bestURL = &url;
                bestList = &list;
                bestDistinct = distinct.size();
                bestHits = hits;
            }
        }
        // No bundle serves what is left, so another pass could not help and the loop would never
        // end. URLs chosen in earlier passes stay in `result`.
        if (!bestURL) {
            std::string names;
            for (const auto& specifier : remaining) names += (names.empty() ? "\"" : ", \"") + specifier + "\"";
            Logger::warning("Couldn't find most covered bundling URL for [" + names + "]!", Logger::Subsystem::module,
                            Logger::Category::unspecified);
            return;
        }
        result.insert(*bestURL);
        // The chosen bundle had at least one hit, so `remaining` shrinks in each pass and the loop
        // ends.
        std::erase_if(remaining, [bestList](const std::string& specifier) {
            return std::find(bestList->begin(), bestList->end(), specifier) != bestList->end();
        });
    }
}

}  // namespace corvessa
