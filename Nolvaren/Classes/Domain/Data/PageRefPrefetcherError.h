// Why a page-reference prefetch, or the record priming that ends in one, failed. Each case's raw value and
// description is its own name ("missingViewAction").
//
// Thread safety: immutable once made.
#pragma once

#include "Nolvaren/Export.h"
#include "Platform/Foundation/Error.h"

#include <optional>
#include <string>
#include <string_view>

namespace nolvaren {

enum class PageRefPrefetcherErrors {
    missingGallowinRequesting,
    missingPrefetchService,
    prefetchFailed,
    fetchQuickActionsFailed,
    aborted,
    addressRejected,
    missingViewAction,
};

// The case's name.
NOLVAREN_EXPORT std::string rawValue(PageRefPrefetcherErrors error);
// The case whose name is exactly `text`; nothing for any other text.
NOLVAREN_EXPORT std::optional<PageRefPrefetcherErrors> pageRefPrefetcherErrorsFromRawValue(std::string_view text);

// One of the cases as an error that completions and priming reports carry.
class NOLVAREN_EXPORT PageRefPrefetcherError : public platform::foundation::Error {
public:
    explicit PageRefPrefetcherError(PageRefPrefetcherErrors kind) : kind_(kind) {}

    PageRefPrefetcherErrors kind() const { return kind_; }
    std::string description() const override { return rawValue(kind_); }

    bool operator==(const PageRefPrefetcherError& other) const { return kind_ == other.kind_; }

private:
    PageRefPrefetcherErrors kind_;
};

}  // namespace nolvaren
