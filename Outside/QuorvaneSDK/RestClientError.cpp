/*
 * Builds the error values of a failed REST request, one factory per kind, and words each as a
 * fixed sentence. Only httpStatus() looks into the answer: it passes the body through errorList()
 * and stores a list it gets in the user info, beside the raw response and data.
 */
#include "Outside/QuorvaneSDK/RestClientError.h"

#include "Platform/Foundation/JSON.h"

#include <utility>

namespace outside::quorvanesdk {

namespace {

// The platform's error list in `body`: a JSON array of objects whose members are all texts; nothing for
// any other body.
std::optional<std::vector<RestClientError::ErrorListEntry>> errorList(const platform::foundation::Data& body) {
    const auto json = platform::foundation::parseJSON(body);
    if (!json || !json->is_array()) return std::nullopt;
    std::vector<RestClientError::ErrorListEntry> list;
    for (const auto& element : *json) {
        if (!element.is_object()) return std::nullopt;
        RestClientError::ErrorListEntry entry;
        for (const auto& [key, value] : element.items()) {
            // One non-text member discards the whole list, not just its entry:
            // [{"message":"a"},{"errorCode":5}] gives nothing. An empty array passes and gives an
            // empty list.
            if (!value.is_string()) return std::nullopt;
            entry.emplace(key, value.get<std::string>());
        }
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace

RestClientError RestClientError::httpStatus(platform::foundation::HTTPURLResponse response,
                                            platform::foundation::Data data) {
    RestClientError error(Kind::httpStatus, response.statusCode());
    // Must come before data is moved into the error below. A body that is no error list leaves
    // userInfo_ without the key, yet data_ still keeps it.
    if (auto list = errorList(data)) error.userInfo_.emplace(kErrorListKey, std::move(*list));
    error.response_ = std::move(response);
    error.data_ = std::move(data);
    return error;
}

RestClientError RestClientError::transport(platform::foundation::ErrorPtr underlying) {
    RestClientError error(Kind::transport, kTransportFailureCode);
    error.underlying_ = std::move(underlying);
    return error;
}

RestClientError RestClientError::notSignedIn() { return RestClientError(Kind::notSignedIn, kNotSignedInCode); }

RestClientError RestClientError::invalidRequest() { return RestClientError(Kind::invalidRequest, kInvalidRequestCode); }

std::string RestClientError::description() const {
    switch (kind_) {
        case Kind::httpStatus: return "The server answered with HTTP status " + std::to_string(code_) + ".";
        case Kind::transport:
            // With a null underlying error the text is "The request failed: no answer."
            return "The request failed: " + (underlying_ ? underlying_->description() : std::string("no answer."));
        case Kind::notSignedIn: return "No signed-in user with an instance URL.";
        case Kind::invalidRequest: return "The request does not form a valid URL.";
    }
    // Reached only when kind_ holds none of the enumerators.
    return "The request failed.";
}

}  // namespace outside::quorvanesdk
