/*
 * Parses, resolves, takes apart and rebuilds URIs. Text goes through parse(), which cuts it into
 * views and validates them; URL keeps the text together with the offsets of those parts, so its
 * getters slice instead of parsing again. Operations that make a new URL rebuild text with
 * recompose() and parse the result once more. URLComponents holds decoded parts beside the encoded
 * text they came from, and url() reuses that text for a part that still decodes to the same value.
 * The character sets at the top serve both validation and encoding, so the two must change
 * together.
 */
#include "Platform/Foundation/URL.h"

#include "Platform/Foundation/Hex.h"

#include <stdexcept>

namespace platform::foundation {

namespace {

constexpr auto npos = std::string_view::npos;

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The characters RFC 3986 lets stand unencoded in each part: unreserved, sub-delimiters and extras.
constexpr auto kRegNameCharacters = PercentEncodingSet::alphanumericsAnd("-._~!$&'()*+,;=");
// "%" is in none of these sets: encoding therefore escapes it, and isValidComponent has to treat
// it separately as the start of an escape. This set differs from the host's only by ":", which may
// stand between user and password.
constexpr auto kUserInfoCharacters = PercentEncodingSet::alphanumericsAnd("-._~!$&'()*+,;=:");
constexpr auto kSegmentCharacters = PercentEncodingSet::alphanumericsAnd("-._~!$&'()*+,;=:@");
constexpr auto kPathCharacters = PercentEncodingSet::alphanumericsAnd("-._~!$&'()*+,;=:@/");
constexpr auto kQueryCharacters = PercentEncodingSet::alphanumericsAnd("-._~!$&'()*+,;=:@/?");
// A query item's name or value: "&", "=", "+", ";" and "?" would split or change the item.
constexpr auto kQueryItemCharacters = kQueryCharacters.without("&=+;?");

// Changes ASCII letters only and ignores the locale, so other bytes of a decoded host pass through
// untouched.
std::string lowercased(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

// Whether every character of `text` satisfies `allowed` or begins a well-formed %XX escape.
bool isValidComponent(std::string_view text, const PercentEncodingSet& allowed) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // Both digits must lie inside the text: in "%4" i + 2 is 2, equal to the size, so the
            // escape is rejected before anything past the end is read.
            if (i + 2 >= text.size() || hexDigitValue(text[i + 1]) < 0 || hexDigitValue(text[i + 2]) < 0) return false;
            i += 2;
        } else if (!allowed.contains(text[i])) {
            return false;
        }
    }
    return true;
}

bool isValidScheme(std::string_view text) {
    if (text.empty() || !isAlpha(text[0])) return false;
    for (char c : text) {
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

bool isIPv4Address(std::string_view text) {
    for (int part = 0; part < 4; ++part) {
        std::size_t length = 0;
        int value = 0;
        while (length < text.size() && isDigit(text[length])) {
            value = value * 10 + (text[length] - '0');
            if (++length > 3) return false;
        }
        if (length == 0 || value > 255 || (length > 1 && text[0] == '0')) return false;
        text.remove_prefix(length);
        if (part == 3) return text.empty();
        if (text.empty() || text[0] != '.') return false;
        text.remove_prefix(1);
    }
    return false;
}

bool isIPv6Address(std::string_view text) {
    int groups = 0;
    bool compressed = false;
    // A leading "::" is handled before the loop because the loop rejects an empty group. "::"
    // alone is complete, the all-zero address.
    if (text.starts_with("::")) {
        compressed = true;
        text.remove_prefix(2);
        if (text.empty()) return true;
    }
    while (true) {
        auto end = text.find(':');
        auto group = text.substr(0, end);
        if (end == npos && group.find('.') != npos) {
            groups += 2;
            if (!isIPv4Address(group)) return false;
            break;
        }
        if (group.empty() || group.size() > 4) return false;
        for (char c : group) {
            if (hexDigitValue(c) < 0) return false;
        }
        ++groups;
        if (end == npos) break;
        text.remove_prefix(end + 1);
        // The separator is already removed, so another ":" here means "::", which may occur once.
        // It may end the address ("1::"), whereas a single trailing ":" ("1:") is an error.
        if (text.starts_with(":")) {
            if (compressed) return false;
            compressed = true;
            text.remove_prefix(1);
            if (text.empty()) break;
        } else if (text.empty()) {
            return false;
        }
    }
    // "::" must stand for at least one group, so at most seven may be written beside it; without
    // it exactly eight are needed. "2001:db8::1" has three and passes, while "1:2:3" has three and
    // fails.
    return compressed ? groups <= 7 : groups == 8;
}

bool isIPFuture(std::string_view text) {
    // The shortest form is "v", one hex digit, "." and one more character, as in "v1.x".
    if (text.size() < 4 || (text[0] != 'v' && text[0] != 'V')) return false;
    auto dot = text.find('.');
    if (dot == npos || dot < 2 || dot + 1 == text.size()) return false;
    for (char c : text.substr(1, dot - 1)) {
        if (hexDigitValue(c) < 0) return false;
    }
    for (char c : text.substr(dot + 1)) {
        if (!kUserInfoCharacters.contains(c)) return false;
    }
    return true;
}

// The components of a URI reference as slices of its text (RFC 3986 section 3 and 4.1).
struct Parts {
    // The views point into the text given to parse(), which must outlive them. An absent part
    // differs from an empty one: "a?" has an empty query, "a" has none.
    std::optional<std::string_view> scheme;
    std::optional<std::string_view> authority;
    std::optional<std::string_view> userInfo;
    std::optional<std::string_view> host;  // brackets kept for IP literals
    std::optional<std::string_view> port;  // digits, may be empty
    std::string_view path;
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;
};

bool parseAuthority(std::string_view authority, Parts& parts) {
    parts.authority = authority;
    // The first "@" ends the user info. A second one lands in the host, whose set lacks "@", so
    // "a@b@c" is rejected.
    if (auto at = authority.find('@'); at != npos) {
        parts.userInfo = authority.substr(0, at);
        if (!isValidComponent(*parts.userInfo, kUserInfoCharacters)) return false;
        authority.remove_prefix(at + 1);
    }
    std::string_view rest;
    if (authority.starts_with("[")) {
        auto close = authority.find(']');
        if (close == npos) return false;
        auto literal = authority.substr(1, close - 1);
        if (!isIPv6Address(literal) && !isIPFuture(literal)) return false;
        parts.host = authority.substr(0, close + 1);
        rest = authority.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') return false;
    } else {
        // A registered name cannot hold ":", so the first one starts the port; this is why IPv6
        // literals need brackets.
        auto colon = authority.find(':');
        parts.host = authority.substr(0, colon);
        if (!isValidComponent(*parts.host, kRegNameCharacters)) return false;
        if (colon != npos) rest = authority.substr(colon);
    }
    if (rest.empty()) return true;
    // Any number of digits, leading zeros included, whose value is a port.
    parts.port = rest.substr(1);
    // The range is checked after each digit, so a long run of digits stops before the int can
    // overflow. "00080" is accepted as 80, and "host:" leaves a port that is present but empty.
    int value = 0;
    for (char c : *parts.port) {
        if (!isDigit(c)) return false;
        value = value * 10 + (c - '0');
        if (value > 65535) return false;
    }
    return true;
}

// Splits and validates a URI reference. Empty text is a valid (same-document) reference here;
// URL::fromString refuses it separately.
std::optional<Parts> parse(std::string_view text) {
    Parts parts;
    // The fragment is cut off first because it may contain "?", and the query next because it may
    // contain ":" and "/". In "a?b#c?d" the query is "b" and the fragment "c?d".
    if (auto hash = text.find('#'); hash != npos) {
        parts.fragment = text.substr(hash + 1);
        text = text.substr(0, hash);
    }
    if (auto question = text.find('?'); question != npos) {
        parts.query = text.substr(question + 1);
        text = text.substr(0, question);
    }
    auto colon = text.find(':');
    // Without a "/" find gives npos, the largest value, so "mailto:x" counts as having a scheme.
    // In "a/b:c" the colon comes after the slash and belongs to the path.
    if (colon != npos && colon < text.find('/')) {
        // A colon in the first segment makes that segment a scheme; a relative path may not hold one.
        if (!isValidScheme(text.substr(0, colon))) return std::nullopt;
        parts.scheme = text.substr(0, colon);
        text.remove_prefix(colon + 1);
    }
    if (text.starts_with("//")) {
        // The search starts behind the two slashes. In "///a" it finds the one at index 2, giving
        // an empty but present authority and the path "/a".
        auto end = text.find('/', 2);
        if (!parseAuthority(text.substr(2, end == npos ? npos : end - 2), parts)) return std::nullopt;
        text = end == npos ? std::string_view() : text.substr(end);
    }
    parts.path = text;
    if (!isValidComponent(parts.path, kPathCharacters)) return std::nullopt;
    if (parts.query && !isValidComponent(*parts.query, kQueryCharacters)) return std::nullopt;
    if (parts.fragment && !isValidComponent(*parts.fragment, kQueryCharacters)) return std::nullopt;
    return parts;
}

// Parses text already known to be a valid URL.
Parts partsOf(const std::string& text) { return parse(text).value(); }

// RFC 3986 section 5.2.4.
std::string removeDotSegments(std::string_view input) {
    // Moves the input segment by segment to the output, where ".." takes the last one back. For
    // "/a/b/../c" the output grows to "/a/b", the remaining "/../c" becomes "/c" and cuts the
    // output to "/a", and the result is "/a/c". A ".." with nothing left to remove has no effect.
    std::string output;
    auto dropLastSegment = [&output] {
        auto slash = output.rfind('/');
        output.erase(slash == std::string::npos ? 0 : slash);
    };
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./") || input.starts_with("/./")) {
            // Only two characters go, so "/./b" leaves "/b" with its slash for the next round.
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../")) {
            input.remove_prefix(3);
            dropLastSegment();
        } else if (input == "/..") {
            input = "/";
            dropLastSegment();
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            // Searching from index 1 skips a leading "/", so each move takes the slash along with
            // its segment and at least one character, which lets the loop end.
            auto next = input.find('/', 1);
            output.append(input.substr(0, next));
            input = next == npos ? std::string_view() : input.substr(next);
        }
    }
    return output;
}

// Whether the first segment of a relative path holds a ":", which would read as a scheme.
bool firstSegmentHasColon(std::string_view path) { return path.substr(0, path.find('/')).find(':') != npos; }

// RFC 3986 section 5.3. A path that would read as an authority gets a harmless "/." in front, and a
// relative path whose first segment would read as a scheme a "./" (section 4.2).
std::string recompose(std::optional<std::string_view> scheme, std::optional<std::string_view> authority,
                      std::string_view path, std::optional<std::string_view> query,
                      std::optional<std::string_view> fragment) {
    std::string text;
    if (scheme) (text += *scheme) += ':';
    if (authority) {
        (text += "//") += *authority;
    } else if (path.starts_with("//")) {
        text += "/.";
    } else if (!scheme && firstSegmentHasColon(path)) {
        text += "./";
    }
    text += path;
    if (query) (text += '?') += *query;
    if (fragment) (text += '#') += *fragment;
    return text;
}

const PercentEncodingSet& allowedCharacters(URLPosition position) {
    switch (position) {
        case URLPosition::user:
        case URLPosition::password:
        // ":" is encoded in these three, since it would otherwise split user from password or
        // start a port.
        case URLPosition::host: return kRegNameCharacters;
        case URLPosition::path: return kPathCharacters;
        case URLPosition::pathSegment: return kSegmentCharacters;
        case URLPosition::query:
        case URLPosition::fragment: return kQueryCharacters;
        case URLPosition::queryItem: return kQueryItemCharacters;
    }
    return kUnreservedCharacters;
}

// Text that percentDecode gives nothing for is returned still encoded, so callers get a string in
// either case.
std::string decodedOrRaw(std::string_view text) {
    auto decoded = percentDecode(text);
    return decoded ? std::move(*decoded) : std::string(text);
}

}  // namespace

std::string percentEncode(std::string_view text, URLPosition position) {
    return percentEncode(text, allowedCharacters(position));
}

// text_ is declared before layout_ and so is initialised first; the layout must be taken from the
// member because the parameter has been moved from. Text that does not parse makes value() throw.
URL::URL(std::string text) : text_(std::move(text)), layout_(layoutOf(text_).value()) {}

std::optional<URL::Layout> URL::layoutOf(std::string_view text) {
    const std::optional<Parts> parsed = parse(text);
    if (!parsed) return std::nullopt;
    const Parts& parts = *parsed;
    // Offsets from the text's start: they hold for every copy of the text.
    const auto slice = [text](std::optional<std::string_view> part) {
        if (!part) return Slice{};
        return Slice{part->empty() ? 0 : std::size_t(part->data() - text.data()), part->size()};
    };
    return Layout{slice(parts.scheme), slice(parts.authority), slice(parts.userInfo), slice(parts.host),
                  slice(parts.port),   slice(parts.path),      slice(parts.query),    slice(parts.fragment)};
}

std::optional<std::string_view> URL::part(const Slice& slice) const {
    if (slice.begin == npos) return std::nullopt;
    return std::string_view(text_).substr(slice.begin, slice.size);
}

std::optional<URL> URL::fromString(std::string_view text) {
    if (text.empty()) return std::nullopt;
    auto layout = layoutOf(text);
    if (!layout) return std::nullopt;
    return URL(std::string(text), *layout);
}

std::optional<URL> URL::fromString(std::string_view reference, const URL& base) {
    auto r = parse(reference);
    if (!r) return std::nullopt;
    auto b = partsOf(base.text_);
    // Scheme and authority start as the base's and are replaced only when the reference brings its
    // own. The base's query is used only if the reference has neither path nor query.
    std::optional<std::string_view> scheme = b.scheme, authority = b.authority, query = r->query;
    std::string path;
    if (r->scheme) {
        scheme = r->scheme;
        authority = r->authority;
        path = removeDotSegments(r->path);
    } else if (r->authority) {
        authority = r->authority;
        path = removeDotSegments(r->path);
    } else if (r->path.empty()) {
        path = b.path;
        if (!query) query = b.query;
    } else if (r->path.starts_with("/")) {
        path = removeDotSegments(r->path);
    } else {
        // The reference replaces everything after the base path's last "/": "../g" against
        // "/b/c/d" merges to "/b/c/../g" and resolves to "/b/g". A base with a host but no path
        // counts as "/", so the result stays separated from the host.
        std::string merged;
        if (b.authority && b.path.empty()) {
            merged = "/";
        } else if (auto slash = b.path.rfind('/'); slash != npos) {
            merged = b.path.substr(0, slash + 1);
        }
        merged += r->path;
        path = removeDotSegments(merged);
    }
    return fromString(recompose(scheme, authority, path, query, r->fragment));
}

URL URL::fileURL(std::string_view absolutePath) {
    if (!absolutePath.starts_with("/")) throw std::invalid_argument("file URL needs an absolute path");
    // "?" and "#" in the path are encoded here, so they stay part of the file name.
    return URL("file://" + percentEncode(absolutePath, URLPosition::path));
}

std::optional<std::string> URL::scheme() const {
    auto scheme = part(layout_.scheme);
    if (!scheme) return std::nullopt;
    return lowercased(*scheme);
}

std::optional<std::string> URL::host() const {
    auto host = part(layout_.host);
    if (!host || host->empty()) return std::nullopt;
    if (host->starts_with("[")) return lowercased(host->substr(1, host->size() - 2));
    return lowercased(decodedOrRaw(*host));
}

std::optional<int> URL::port() const {
    auto port = part(layout_.port);
    if (!port || port->empty()) return std::nullopt;
    // Parsing has admitted only digits up to 65535, so the conversion cannot throw.
    return std::stoi(std::string(*port));
}

namespace {

int effectivePort(const URL& url) {
    if (auto port = url.port()) return *port;
    auto scheme = url.scheme();
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "http" || scheme == "ws") return 80;
    // Two URLs of the same other scheme without a port both get -1 and so compare equal.
    return -1;
}

}  // namespace

bool URL::isSameOrigin(const URL& other) const {
    auto ownScheme = scheme();
    auto ownHost = host();
    return ownScheme && ownHost && ownScheme == other.scheme() && ownHost == other.host() &&
           effectivePort(*this) == effectivePort(other);
}

std::string URL::path() const { return decodedOrRaw(pathPart()); }

std::string URL::percentEncodedPath() const { return std::string(pathPart()); }

std::optional<std::string> URL::query() const {
    auto query = part(layout_.query);
    if (!query) return std::nullopt;
    return std::string(*query);
}

std::optional<std::string> URL::fragment() const {
    auto fragment = part(layout_.fragment);
    if (!fragment) return std::nullopt;
    return std::string(*fragment);
}

// The segment is cut out before decoding, so an encoded slash does not split it: "/x/a%2Fb" gives
// "a/b".
std::string URL::lastPathComponent() const {
    std::string_view path = pathPart();
    while (path.size() > 1 && path.ends_with("/")) path.remove_suffix(1);
    if (path == "/") return "/";
    auto slash = path.rfind('/');
    return decodedOrRaw(slash == npos ? path : path.substr(slash + 1));
}

bool URL::isFileURL() const { return scheme() == "file"; }

std::string URL::filePath() const { return path(); }

URL URL::appendingPathComponent(std::string_view component) const {
    auto parts = partsOf(text_);
    std::string path(parts.path);
    // An empty path gets a leading "/" so that the new segment can never be read as a scheme.
    if (!path.ends_with("/")) path += '/';
    path += percentEncode(component, URLPosition::pathSegment);
    return URL(recompose(parts.scheme, parts.authority, path, parts.query, parts.fragment));
}

URL URL::appendingPercentEncodedPath(std::string_view encodedPath) const {
    auto parts = partsOf(text_);
    std::string text = recompose(parts.scheme, parts.authority, parts.path, std::nullopt, std::nullopt);
    if (text.ends_with("/") && encodedPath.starts_with("/")) {
        text.pop_back();
    } else if (!text.ends_with("/") && !encodedPath.starts_with("/") && !encodedPath.starts_with("?") &&
               !encodedPath.starts_with("#")) {
        text += '/';
    }
    text += encodedPath;
    auto url = fromString(text);
    if (!url) throw std::invalid_argument("not a percent-encoded path");
    return *url;
}

std::optional<URLComponents> URLComponents::fromURL(const URL& url) {
    auto parts = partsOf(url.text_);
    URLComponents components;
    components.scheme = url.scheme();
    if (parts.userInfo) {
        // User info is split at the first ":" before decoding, so an encoded "%3A" stays inside
        // the user and later colons belong to the password.
        auto colon = parts.userInfo->find(':');
        auto user = parts.userInfo->substr(0, colon);
        components.user = decodedOrRaw(user);
        components.parsedUser_ = parsedPart(user, components.user);
        if (colon != npos) {
            auto password = parts.userInfo->substr(colon + 1);
            components.password = decodedOrRaw(password);
            components.parsedPassword_ = parsedPart(password, components.password);
        }
    }
    if (parts.host) components.host = url.host().value_or("");
    components.parsedHost_ = parsedPart(parts.host, components.host);
    components.port = url.port();
    components.setPercentEncodedPath(std::string(parts.path));
    if (parts.query) {
        components.hasQuery = true;
        std::string_view query = *parts.query;
        while (!query.empty()) {
            auto amp = query.find('&');
            auto item = query.substr(0, amp);
            auto equals = item.find('=');
            URLQueryItem queryItem{decodedOrRaw(item.substr(0, equals)), std::nullopt};
            if (equals != npos) queryItem.value = decodedOrRaw(item.substr(equals + 1));
            components.queryItems.push_back(std::move(queryItem));
            query = amp == npos ? std::string_view() : query.substr(amp + 1);
            // A trailing "&" leaves nothing for another round, so its empty last item is added
            // here: "a&" gives two items, "a" and "".
            if (amp != npos && query.empty()) components.queryItems.push_back({});
        }
        components.encodedQuery_ = std::string(*parts.query);
        components.encodedQueryItems_ = components.queryItems;
    }
    if (parts.fragment) components.fragment = decodedOrRaw(*parts.fragment);
    components.parsedFragment_ = parsedPart(parts.fragment, components.fragment);
    return components;
}

std::optional<URLComponents::ParsedPart> URLComponents::parsedPart(std::optional<std::string_view> text,
                                                                   const std::optional<std::string>& decoded) {
    if (!text || !decoded) return std::nullopt;
    return ParsedPart{std::string(*text), *decoded};
}

std::string URLComponents::encodedPart(const std::optional<ParsedPart>& parsed, const std::string& value,
                                       URLPosition position) {
    // Encoding afresh could spell the same value differently: "%7E" decodes to "~", which would be
    // written unencoded.
    if (parsed && parsed->decoded == value) return parsed->text;
    return percentEncode(value, position);
}

std::optional<URLComponents> URLComponents::fromString(std::string_view text) {
    auto url = URL::fromString(text);
    if (!url) return std::nullopt;
    return fromURL(*url);
}

void URLComponents::setPercentEncodedPath(std::string encodedPath) {
    // Decoding must come before the move, which gives the encoded text away.
    path = decodedOrRaw(encodedPath);
    encodedPath_ = std::move(encodedPath);
}

std::string URLComponents::percentEncodedPath() const {
    // The encoded path given is kept for as long as the decoded `path` still matches it.
    if (encodedPath_ && decodedOrRaw(*encodedPath_) == path) return *encodedPath_;
    std::string_view rest = path;
    std::string encoded;
    if (!scheme && !host) {
        // In a relative reference a ":" in the first segment would turn that segment into a scheme.
        auto slash = rest.find('/');
        // pathSegment keeps ":", so the colons are replaced afterwards: "a:b/c:d" becomes
        // "a%3Ab/c:d". Only the first segment needs this.
        encoded = percentEncode(rest.substr(0, slash), URLPosition::pathSegment);
        std::string colon = "%3A";
        for (auto at = encoded.find(':'); at != std::string::npos; at = encoded.find(':', at)) {
            encoded.replace(at, 1, colon);
        }
        rest = slash == npos ? std::string_view() : rest.substr(slash);
    }
    return encoded + percentEncode(rest, URLPosition::path);
}

void URLComponents::setQueryItems(std::vector<URLQueryItem> items) {
    queryItems = std::move(items);
    hasQuery = true;
}

std::string URLComponents::percentEncodedQuery() const {
    if (encodedQuery_ && encodedQueryItems_ == queryItems) return *encodedQuery_;
    std::string query;
    for (const auto& item : queryItems) {
        if (&item != &queryItems.front()) query += '&';
        query += percentEncode(item.name, URLPosition::queryItem);
        // An absent value writes no "=", so "a" and "a=" stay different.
        if (item.value) (query += '=') += percentEncode(*item.value, URLPosition::queryItem);
    }
    return query;
}

std::optional<URL> URLComponents::url() const {
    std::string text;
    if (scheme) {
        if (!isValidScheme(*scheme)) return std::nullopt;
        (text += *scheme) += ':';
    }
    if ((user || password || port) && !host) return std::nullopt;
    auto encodedPath = percentEncodedPath();
    if (host) {
        if (!encodedPath.empty() && !encodedPath.starts_with("/")) return std::nullopt;
        text += "//";
        if (user || password) {
            // A password without a user still needs its colon, giving ":secret@" with an empty
            // user.
            text += encodedPart(parsedUser_, user.value_or(""), URLPosition::user);
            if (password) (text += ':') += encodedPart(parsedPassword_, *password, URLPosition::password);
            text += '@';
        }
        // The parsed text still has its brackets; a newly set IP literal gets them below.
        if (parsedHost_ && parsedHost_->decoded == *host) {
            text += parsedHost_->text;
        } else if (host->find(':') != std::string::npos) {
            if (!isIPv6Address(*host) && !isIPFuture(*host)) return std::nullopt;
            ((text += '[') += *host) += ']';
        } else {
            text += percentEncode(*host, URLPosition::host);
        }
        if (port) {
            if (*port < 0 || *port > 65535) return std::nullopt;
            (text += ':') += std::to_string(*port);
        }
    } else if (encodedPath.starts_with("//")) {
        // Without a host the leading "//" would be read as the start of an authority.
        return std::nullopt;
    }
    text += encodedPath;
    if (hasQuery || !queryItems.empty()) (text += '?') += percentEncodedQuery();
    if (fragment) (text += '#') += encodedPart(parsedFragment_, *fragment, URLPosition::fragment);
    auto url = URL::fromString(text);
    // An encoded path given as text may still change the structure ("a:b" without a scheme, "a?b").
    if (!url || url->percentEncodedPath() != encodedPath) return std::nullopt;
    // URL::scheme() returns lower case, so a scheme set as "HTTP" has to be lowered before the
    // comparison.
    if (url->scheme() != (scheme ? std::optional(lowercased(*scheme)) : std::nullopt)) return std::nullopt;
    return url;
}

}  // namespace platform::foundation
