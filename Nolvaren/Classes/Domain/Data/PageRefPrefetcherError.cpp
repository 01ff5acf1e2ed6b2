/*
 * Converts between the prefetch errors and their names through one table, read forwards by one
 * function and backwards by the other.
 */
#include "Nolvaren/Classes/Domain/Data/PageRefPrefetcherError.h"

#include <array>
#include <utility>

namespace nolvaren {

namespace {

// A new case needs a row here and a larger array size.
constexpr std::array<std::pair<PageRefPrefetcherErrors, std::string_view>, 7> kPrefetcherErrorNames{{
    {PageRefPrefetcherErrors::missingGallowinRequesting, "missingGallowinRequesting"},
    {PageRefPrefetcherErrors::missingPrefetchService, "missingPrefetchService"},
    {PageRefPrefetcherErrors::prefetchFailed, "prefetchFailed"},
    {PageRefPrefetcherErrors::fetchQuickActionsFailed, "fetchQuickActionsFailed"},
    {PageRefPrefetcherErrors::aborted, "aborted"},
    {PageRefPrefetcherErrors::addressRejected, "addressRejected"},
    {PageRefPrefetcherErrors::missingViewAction, "missingViewAction"},
}};

}  // namespace

// Gives an empty string for a case without a row.
std::string rawValue(PageRefPrefetcherErrors error) {
    for (const auto& [kind, name] : kPrefetcherErrorNames)
        if (kind == error) return std::string(name);
    return {};
}

// Compares whole names with case, so "Aborted" finds nothing.
std::optional<PageRefPrefetcherErrors> pageRefPrefetcherErrorsFromRawValue(std::string_view text) {
    for (const auto& [kind, name] : kPrefetcherErrorNames)
        if (name == text) return kind;
    return std::nullopt;
}

}  // namespace nolvaren
