// Manifest::isEqualWithLogging: the update check's comparison of a stored and a downloaded manifest.

#include "Corvessa/Bootstrap/Manifest.h"
#include "Corvessa/Common/Logger.h"

#include <unordered_set>

namespace corvessa {

namespace {

// All output of the comparison passes through here, so a heading and the elements listed under it
// share one subsystem and category.
void logLine(const std::string& line) {
    Logger::info(line, Logger::Subsystem::bootstrap, Logger::Category::unspecified);
}

// Copies the values into a set, which drops order and repetition: {a, b, a} and {b, a} come out
// equal. T needs a std::hash that agrees with its ==. The set owns its elements, so a temporary
// vector may be passed.
template <class T>
std::unordered_set<T> asSet(const std::vector<T>& values) {
    return std::unordered_set<T>(values.begin(), values.end());
}

// Logs the heading, then "- " for each element only in the old set and "+ " for each only in the new.
template <class T>
void logSymmetricDifference(const std::string& heading, const std::unordered_set<T>& oldSet,
                            const std::unordered_set<T>& newSet) {
    std::vector<std::string> lines;
    // Old {a, b} against new {b, c} gives "- a", then "+ c". Removals precede additions; within
    // each group the order is unspecified, as the sets are unordered.
    for (const T& element : oldSet) {
        if (!newSet.contains(element)) lines.push_back("- " + element.description());
    }
    for (const T& element : newSet) {
        if (!oldSet.contains(element)) lines.push_back("+ " + element.description());
    }
    logLine(heading);
    for (const auto& line : lines) logLine(line);
}

}  // namespace

bool Manifest::isEqualWithLogging(const Manifest& oldManifest, const Manifest& newManifest) {
    // Cleared by each section that differs. No section returns early, so one call logs all the
    // differences and not just the first.
    bool equal = true;

    if (oldManifest.applicationVersion != newManifest.applicationVersion) {
        equal = false;
        logLine("Manifest.applicationVersion diff: " + oldManifest.applicationVersion + " -> " +
                newManifest.applicationVersion);
    }

    // Tags are compared after sanitizedMeta, so a changed nonce alone is no difference. An absent
    // list is read as an empty one, and tag order does not count.
    auto oldMeta = asSet(oldManifest.sanitizedMeta().value_or(std::vector<MetaTag>{}));
    auto newMeta = asSet(newManifest.sanitizedMeta().value_or(std::vector<MetaTag>{}));
    if (oldMeta != newMeta) {
        equal = false;
        logLine("Manifest.meta diff detected.");
        for (const auto& tag : oldMeta) logLine(tag.description());
        for (const auto& tag : newMeta) logLine("(*) " + tag.description());
    }

    auto oldResources = asSet(oldManifest.resources);
    auto newResources = asSet(newManifest.resources);
    if (oldResources != newResources) {
        equal = false;
        logSymmetricDifference("Manifest.resource diff detected.", oldResources, newResources);
    }

    if (oldManifest.bootstrapModule != newManifest.bootstrapModule) {
        equal = false;
        logLine("Manifest.bootstrapModule diff: " + oldManifest.bootstrapModule.description() + " -> " +
                newManifest.bootstrapModule.description());
    }

    auto oldPreload = asSet(oldManifest.preloadModules);
    auto newPreload = asSet(newManifest.preloadModules);
    if (oldPreload != newPreload) {
        equal = false;
        logSymmetricDifference("Manifest.preloadModules diff detected.", oldPreload, newPreload);
    }

    // The maps are keyed by worker name, so a renamed worker is a difference even when its module
    // stays the same.
    if (oldManifest.workers != newManifest.workers) {
        equal = false;
        logLine("Manifest.workers diff detected.");
        for (const auto& [name, module] : oldManifest.workers) logLine(name + ": " + module.description());
        for (const auto& [name, module] : newManifest.workers) logLine("(*) " + name + ": " + module.description());
    }

    if (oldManifest.endpoints != newManifest.endpoints) {
        equal = false;
        logLine("Manifest.endpoints diff detected.");
        logLine(oldManifest.endpoints.description());
        logLine("(*) " + newManifest.endpoints.description());
    }

    return equal;
}

}  // namespace corvessa
