/*
 * Builds the metadata requests and quotes text for use inside a query.
 */
#include "Hestrand/Classes/DataServices/MetadataRequest.h"

#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/URLRequest.h"

namespace hestrand {

using platform::foundation::URLComponents;
using platform::foundation::URLRequest;

std::optional<tessaline::NetRequest> makeMetadataRequest(std::string_view path,
                                                         const std::optional<std::string>& query) {
    URLComponents components;
    // The path is taken as already percent-encoded, so callers must encode it themselves.
    components.setPercentEncodedPath(std::string(path));
    // An absent query adds no item, while an empty string still adds \"q\" with an empty value.
    if (query) components.setQueryItems({{"q", *query}});
    auto url = components.url();
    if (!url) return std::nullopt;
    return tessaline::NetRequest(URLRequest(std::move(*url), URLRequest::CachePolicy::useProtocolCachePolicy,
                                            URLRequest::kDefaultTimeoutInterval));
}

std::string xoqlStringLiteral(std::string_view value) {
    std::string literal = "'";
    for (char c : value) {
        // Escaping in a single pass keeps added backslashes from being escaped again: it's becomes
        // 'it\\'s'.
        if (c == '\\' || c == '\'') literal.push_back('\\');
        literal.push_back(c);
    }
    literal.push_back('\'');
    return literal;
}

}  // namespace hestrand
