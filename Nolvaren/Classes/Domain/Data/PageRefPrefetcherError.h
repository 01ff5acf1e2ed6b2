// Why a page-reference prefetch, or the record priming that ends in one, failed. Each case's raw value is
// its own name ("missingViewAction"), and so is the description of an error without a reason; an error
// with a reason (what the runtime said of a rejected page: "No space left on this device. (...)") is
// described by that reason, so the reason travels with the failure to the reports and screens.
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

// One of the cases as an error that completions and priming reports carry, with the reason when one is
// known. Equal by case.
class NOLVAREN_EXPORT PageRefPrefetcherError : public platform::foundation::Error {
public:
    explicit PageRefPrefetcherError(PageRefPrefetcherErrors kind, std::optional<std::string> reason = std::nullopt)
        : kind_(kind), reason_(std::move(reason)) {}

    PageRefPrefetcherErrors kind() const { return kind_; }
    const std::optional<std::string>& reason() const { return reason_; }
    // The reason, or the case's name without one.
    std::string description() const override { return reason_ ? *reason_ : rawValue(kind_); }

    bool operator==(const PageRefPrefetcherError& other) const { return kind_ == other.kind_; }

private:
    PageRefPrefetcherErrors kind_;
    std::optional<std::string> reason_;
};

}  // namespace nolvaren
