/*
 * Turns a layout name into the bytes of a static resource in two independent steps, each building
 * a URL, sending it through the caller's network and reducing the answer to a Result. The id that
 * the query step yields is the input of the body step, so a full fetch runs them in that order.
 * Nothing is kept between the calls. When no URL forms, the completion runs at once and the
 * network isn't used.
 */
#include "Kestrimo/Service/UEMRequestExecutor.h"

#include "Kestrimo/Service/KestrimoError.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/URLRequest.h"

#include <utility>

namespace kestrimo {

using platform::foundation::Data;
using platform::foundation::ErrorPtr;
using platform::foundation::HTTPURLResponse;
using platform::foundation::kUnreservedCharacters;
using platform::foundation::makeError;
using platform::foundation::percentEncode;
using platform::foundation::Result;
using platform::foundation::URL;
using platform::foundation::URLRequest;

namespace {

tessaline::NetRequest makeRequest(URL url) {
    return tessaline::NetRequest(URLRequest(std::move(url), URLRequest::CachePolicy::useProtocolCachePolicy, 60.0));
}

// The record id from a query answer, or the error it gives.
Result<std::string> resourceIdFromAnswer(const std::optional<Data>& data) {
    const auto fail = [](KestrimoError::Kind kind) {
        return Result<std::string>::failure(makeError(KestrimoError(kind)));
    };
    if (!data) return fail(KestrimoError::Kind::noData);
    auto answer = platform::foundation::parseJSON(*data);
    // Bytes that parse but aren't an object end here too, so a JSON array at the top level gives
    // noData.
    if (!answer || !answer->is_object()) return fail(KestrimoError::Kind::noData);
    auto records = answer->find(std::string(UEMRequestExecutor::Constants::recordsKey));
    if (records == answer->end() || !records->is_array()) return fail(KestrimoError::Kind::noData);
    // Checks each record, not just the one used: [{"Id": "1"}, 5] gives noData although its first
    // record is good.
    for (const auto& record : *records) {
        if (!record.is_object()) return fail(KestrimoError::Kind::noData);
    }
    // front() below needs at least one element. An empty list is a well-formed answer, so it gets
    // its own kind.
    if (records->empty()) return fail(KestrimoError::Kind::noUEMFound);
    auto id = platform::foundation::stringMember(records->front(), UEMRequestExecutor::Constants::recordIdKey);
    if (!id) return fail(KestrimoError::Kind::noUEMFound);
    return Result<std::string>::success(std::move(*id));
}

}  // namespace

void UEMRequestExecutor::getResourceId(const std::string& name, std::shared_ptr<tessaline::Network> network,
                                       std::function<void(Result<std::string>)> completion) {
    auto request = createQueryNetRequest(name);
    if (!request) {
        completion(Result<std::string>::failure(makeError(KestrimoError(KestrimoError::Kind::fetchUEMFailure))));
        return;
    }
    network->sendRequest(*request, [completion = std::move(completion)](std::optional<Data> data, ErrorPtr,
                                                                        std::optional<HTTPURLResponse>) {
        completion(resourceIdFromAnswer(data));
    });
}

void UEMRequestExecutor::getUEM(const std::string& recordId, std::shared_ptr<tessaline::Network> network,
                                std::function<void(Result<Data>)> completion) {
    auto request = createResourceNetRequest(recordId);
    if (!request) {
        completion(Result<Data>::failure(makeError(KestrimoError(KestrimoError::Kind::fetchUEMFailure))));
        return;
    }
    // A present but empty body counts as success here; it is left to the caller's decoding to
    // refuse it.
    network->sendRequest(*request, [completion = std::move(completion)](std::optional<Data> data, ErrorPtr,
                                                                        std::optional<HTTPURLResponse>) {
        if (!data) {
            completion(Result<Data>::failure(makeError(KestrimoError(KestrimoError::Kind::noData))));
            return;
        }
        completion(Result<Data>::success(std::move(*data)));
    });
}

std::optional<tessaline::NetRequest> UEMRequestExecutor::createQueryNetRequest(const std::string& name) {
    platform::foundation::URLComponents components;
    components.path = std::string(Constants::queryApi);
    components.setQueryItems({{"q", xoqlQueryForName(name)}});
    auto url = components.url();
    if (!url) return std::nullopt;
    return makeRequest(std::move(*url));
}

std::optional<tessaline::NetRequest> UEMRequestExecutor::createResourceNetRequest(const std::string& recordId) {
    // Encoding "/", "?" and "=" keeps the id in one path segment: "081/shelved?v=1" becomes
    // "081%2Fshelved%3Fv%3D1".
    auto url = URL::fromString(std::string(Constants::resourceApi) + "/" +
                               percentEncode(recordId, kUnreservedCharacters) + "/body");
    if (!url) return std::nullopt;
    return makeRequest(std::move(*url));
}

std::string UEMRequestExecutor::xoqlQueryForName(const std::string& name) {
    // Without a "." find gives npos and substr keeps the whole name. "Home.page.json" gives
    // "Home", and ".json" gives an empty name.
    const auto resourceName = name.substr(0, name.find('.'));
    std::string literal;
    for (const char character : resourceName) {
        // An unescaped quote would end the literal early, and a trailing backslash would swallow
        // the closing quote. The name it's becomes it\'s.
        if (character == '\\' || character == '\'') literal.push_back('\\');
        literal.push_back(character);
    }
    return "SELECT Id FROM StaticResource WHERE Name = '" + literal + "'";
}

}  // namespace kestrimo
