// URLs, URL components and percent-encoding per position.
//
// URL holds an RFC 3986 URI or relative reference in its percent-encoded text form. Parsing from text
// is strict: empty text, characters that may not stand in a URL (spaces, non-ASCII, control characters),
// a malformed percent escape or a bad port give nothing. URLComponents builds URLs from parts and encodes
// each part for its position, so outside text never changes the structure of a URL.
//
// Thread safety: value types.
#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/PercentEncoding.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::foundation {

// Where a piece of text goes in a URL; decides which characters are percent-encoded.
enum class URLPosition {
    user,
    password,
    host,
    path,         // a whole path: "/" is kept
    pathSegment,  // one segment: "/" is encoded too
    query,        // a whole query: "&" and "=" are kept
    queryItem,    // a query item's name or value: "&", "=", "+", "#", "?" and ";" are encoded
    fragment,
};

// Percent-encodes every byte that may not stand unencoded at `position` (UTF-8 text, upper-case hex).
// Unreserved characters (letters, digits, "-._~") are always kept and "%" is always encoded. user,
// password and host keep the sub-delimiters ("!$&'()*+,;="); path keeps them and ":@/"; pathSegment
// the same without "/"; query and fragment keep them and ":@/?". A query item also encodes "?" and ";"
// (which some servers take as a separator) besides "&", "=" and "+" ("+" reads as a space to form
// decoders), so a name or value never splits into two items.
PLATFORM_FOUNDATION_EXPORT std::string percentEncode(std::string_view text, URLPosition position);

class PLATFORM_FOUNDATION_EXPORT URL {
public:
    // Nothing for text that is not an RFC 3986 URI or relative reference (see above); IPv6 hosts go in
    // brackets; a port is digits (leading zeros too) of value at most 65535. The text is kept exactly as given.
    static std::optional<URL> fromString(std::string_view text);
    // Resolves a reference against `base` (RFC 3986 section 5.2, dot segments removed), as a browser
    // resolves a link. An empty reference gives `base` without its fragment. Nothing when the reference
    // does not parse.
    static std::optional<URL> fromString(std::string_view reference, const URL& base);
    // A file URL for an absolute path ("file:///a/b%20c"). REQUIRES: the path begins with "/" (else
    // throws std::invalid_argument).
    static URL fileURL(std::string_view absolutePath);

    const std::string& absoluteString() const { return text_; }
    std::optional<std::string> scheme() const;  // lower case
    // Decoded, lower case, without brackets for IPv6; nothing when there is no host or it is empty.
    std::optional<std::string> host() const;
    std::optional<int> port() const;
    // Whether both have a scheme and host and the same scheme, host and port (the scheme's default port
    // for http, https, ws and wss when none is written).
    bool isSameOrigin(const URL& other) const;
    std::string path() const;  // decoded
    std::string percentEncodedPath() const;
    std::optional<std::string> query() const;     // percent-encoded, without "?"
    std::optional<std::string> fragment() const;  // percent-encoded, without "#"
    // The last path segment, decoded, trailing "/" ignored; "/" for the root path, "" for no path.
    std::string lastPathComponent() const;
    bool isFileURL() const;
    // The file-system path of a file URL (decoded).
    std::string filePath() const;

    // A copy with one more path segment (joined with one "/"); the component is encoded as one segment,
    // so "/", "?" and "#" in it stay inside the segment. Query and fragment are kept.
    URL appendingPathComponent(std::string_view component) const;
    // A copy whose path is extended by `encodedPath` (joined with exactly one "/"), which may carry its
    // own "?query" and "#fragment"; this URL's query and fragment are dropped. The text is taken as
    // already encoded (e.g. a trusted constant). Throws std::invalid_argument when the result does not
    // parse.
    URL appendingPercentEncodedPath(std::string_view encodedPath) const;

    bool operator==(const URL& other) const { return text_ == other.text_; }

private:
    // Where one part lies in the text; an absent part begins at npos.
    struct Slice {
        std::size_t begin = std::string_view::npos;
        std::size_t size = 0;
    };
    // Where each part lies, found once when the URL is made, so that reading a part parses nothing.
    struct Layout {
        Slice scheme, authority, userInfo, host, port, path, query, fragment;
    };

    // REQUIRES: `text` parses.
    explicit URL(std::string text);
    URL(std::string text, Layout layout) : text_(std::move(text)), layout_(layout) {}
    // Where the parts of `text` lie; nothing when it does not parse.
    static std::optional<Layout> layoutOf(std::string_view text);
    std::optional<std::string_view> part(const Slice& slice) const;
    std::string_view pathPart() const { return *part(layout_.path); }

    friend class URLComponents;
    std::string text_;
    Layout layout_;
};

struct PLATFORM_FOUNDATION_EXPORT URLQueryItem {
    std::string name;
    std::optional<std::string> value;
    bool operator==(const URLQueryItem&) const = default;
};

class PLATFORM_FOUNDATION_EXPORT URLComponents {
public:
    URLComponents() = default;
    // The components of `url`; nothing for text that does not parse.
    static std::optional<URLComponents> fromURL(const URL& url);
    static std::optional<URLComponents> fromString(std::string_view text);

    // Decoded parts; `url()` encodes each for its position.
    std::optional<std::string> scheme;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::optional<std::string> host;
    std::optional<int> port;
    std::string path;
    // Query items, in order; empty with `hasQuery` false means no "?" at all. Items split at "&" and
    // at the first "="; "+" is not a space. A name or value is encoded for URLPosition::queryItem.
    std::vector<URLQueryItem> queryItems;
    bool hasQuery = false;
    std::optional<std::string> fragment;

    // Sets the path from already percent-encoded text (kept as given while `path` is not changed).
    void setPercentEncodedPath(std::string encodedPath);
    std::string percentEncodedPath() const;
    // Sets the items and `hasQuery` (an empty list gives a bare "?").
    void setQueryItems(std::vector<URLQueryItem> items);
    // The query text `url()` writes: as parsed while `queryItems` are unchanged, else encoded afresh.
    std::string percentEncodedQuery() const;

    // The URL these components describe; nothing when they cannot form one (a path that does not
    // begin with "/" while a host is set, a path beginning "//" without a host, user, password or port
    // without a host, a bad scheme or port, an encoded path that would change the URL's structure).
    // Without scheme and host, a ":" in the first path segment is encoded. A host set with a ":" must
    // be an IPv6 or future IP literal. Parts read from a URL are written as they were there (encoded
    // octets and host case kept) for as long as they are not changed.
    std::optional<URL> url() const;

private:
    // A part's text as parsed, kept while the decoded part still equals `decoded`.
    struct ParsedPart {
        std::string text;
        std::string decoded;
    };
    static std::optional<ParsedPart> parsedPart(std::optional<std::string_view> text,
                                                const std::optional<std::string>& decoded);
    static std::string encodedPart(const std::optional<ParsedPart>& parsed, const std::string& value,
                                   URLPosition position);

    std::optional<ParsedPart> parsedUser_;
    std::optional<ParsedPart> parsedPassword_;
    std::optional<ParsedPart> parsedHost_;  // brackets kept for IP literals
    std::optional<ParsedPart> parsedFragment_;
    std::optional<std::string> encodedPath_;
    std::optional<std::string> encodedQuery_;
    std::vector<URLQueryItem> encodedQueryItems_;  // the items `encodedQuery_` was parsed into
};

}  // namespace platform::foundation

template <>
struct PLATFORM_FOUNDATION_EXPORT std::hash<platform::foundation::URL> {
    std::size_t operator()(const platform::foundation::URL& url) const noexcept {
        return std::hash<std::string>{}(url.absoluteString());
    }
};
