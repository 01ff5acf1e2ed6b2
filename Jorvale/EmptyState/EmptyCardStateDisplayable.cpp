#include "Jorvale/EmptyState/EmptyCardStateDisplayable.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/LabelLookup.h"
#include "Platform/Foundation/FormatFiller.h"

#include <string_view>

namespace jorvale {

namespace {

constexpr std::string_view kUnconfiguredFormat = "No %1$@ selected yet. To add one, tap the pencil.";

// The main bundle's format, read once per process.
const std::string& unconfiguredFormat() {
    static const std::string format = platform::foundation::textOf(*platform::foundation::Bundle::main(), "CARD_UNCONFIGURED_MESSAGE")
                                          .value_or(std::string(kUnconfiguredFormat));
    return format;
}

}  // namespace

std::optional<std::string> EmptyCardStateDisplayable::unconfiguredMessage() const {
    const auto type = unconfiguredType();
    if (!type) return std::nullopt;
    // A translation with another conversion, or asking for more than the one argument, falls back to
    // the English text.
    return platform::foundation::fillFormat(unconfiguredFormat(), kUnconfiguredFormat, {*type});
}

std::optional<std::string> EmptyCardStateDisplayable::emptyStateMessage() const {
    switch (state()) {
        case EmptyCardState::empty: return emptyMessage();
        case EmptyCardState::error: return errorMessage();
        case EmptyCardState::unconfigured: return unconfiguredMessage();
        case EmptyCardState::none: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace jorvale
