/*
 * Derives an endpoint's locale from its URL and rewrites that locale on request, using one shared
 * pattern for both. localizeTo goes back through the constructor, so the copy's locale is worked
 * out from the new URL.
 */
#include "Corvessa/Bootstrap/Endpoint.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <utility>

namespace corvessa {

using platform::foundation::URL;

namespace {

const std::regex& localeSegmentPattern() {
    // Never destroyed: endpoints are made on any thread, also while the process exits.
    static const auto* pattern = new std::regex("/l/([a-zA-Z0-9_-]*)/");
    return *pattern;
}

std::optional<std::string> localeOf(const URL& url) {
    std::smatch match;
    const std::string& text = url.absoluteString();
    if (!std::regex_search(text, match, localeSegmentPattern())) return std::nullopt;
    std::string locale = match[1].str();
    if (locale.empty()) return std::nullopt;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : locale) c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return locale;
}

}  // namespace

// The locale is read from the member, since the parameter has been moved from by then; this needs
// url_ to stay declared before locale_.
Endpoint::Endpoint(URL url, std::optional<Modifiers> modifiers)
    : url_(std::move(url)), modifiers_(std::move(modifiers)), locale_(localeOf(url_)) {}

std::string Endpoint::queryString() const {
    if (!modifiers_ || modifiers_->empty()) return {};
    std::string text = "?";
    for (const auto& [key, value] : *modifiers_) {  // a std::map walks its keys in ascending order
        // The text starts as "?", so a length above 1 means a pair is already there: a=1 and b=2
        // give "?a=1&b=2".
        if (text.size() > 1) text += "&";
        text += key + "=" + value;
    }
    return text;
}

std::optional<Endpoint> Endpoint::localizeTo(const Locale& locale) const {
    std::string replacement = "/l/" + locale.urlFragment() + "/";
    std::string format;
    // Doubling "$" keeps it literal, as std::regex_replace reads sequences such as "$1" in the
    // format as references to the match.
    for (char c : replacement) format += c == '$' ? std::string("$$") : std::string(1, c);
    auto url = URL::fromString(std::regex_replace(url_.absoluteString(), localeSegmentPattern(), format));
    if (!url) return std::nullopt;
    return Endpoint(std::move(*url), modifiers_);
}

}  // namespace corvessa
