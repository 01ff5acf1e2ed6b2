#include "Jorvale/EmptyState/EmptyCardStateDisplayable.h"

#include "Platform/Foundation/Bundle.h"

#include <string_view>

namespace jorvale {

namespace {

constexpr std::string_view kUnconfiguredFormat = "No %1$@ selected yet. To add one, tap the pencil.";

// The text with its one object placeholder ("%1$@" or "%@") replaced by `argument`; none when the text has
// no placeholder or more than one, or another conversion, so that a translation cannot inject one.
std::optional<std::string> formatWithOneObject(std::string_view format, const std::string& argument) {
    std::string result;
    int placeholders = 0;
    for (size_t index = 0; index < format.size(); ++index) {
        if (format[index] != '%') {
            result += format[index];
        } else if (format.substr(index, 2) == "%%") {
            result += '%';
            ++index;
        } else if (format.substr(index, 4) == "%1$@" || format.substr(index, 2) == "%@") {
            result += argument;
            index += format.substr(index, 4) == "%1$@" ? 3 : 1;
            ++placeholders;
        } else {
            return std::nullopt;
        }
    }
    return placeholders == 1 ? std::optional<std::string>(result) : std::nullopt;
}

// The main bundle's format, read once per process.
const std::string& unconfiguredFormat() {
    static const std::string format = platform::foundation::Bundle::main()
                                          ->localizedString("CARD_UNCONFIGURED_MESSAGE")
                                          .value_or(std::string(kUnconfiguredFormat));
    return format;
}

}  // namespace

std::optional<std::string> EmptyCardStateDisplayable::unconfiguredMessage() const {
    const auto type = unconfiguredType();
    if (!type) return std::nullopt;
    if (auto message = formatWithOneObject(unconfiguredFormat(), *type)) return message;
    return formatWithOneObject(kUnconfiguredFormat, *type);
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
