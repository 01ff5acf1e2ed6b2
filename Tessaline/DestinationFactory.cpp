/*
 * Parses the text once, splits it into type, attributes and state, and picks the destination class
 * by type. The three known types first build their destination from the required attribute, then
 * have its page reference overwritten with the one read, through access to the private member.
 * Each failed check returns an empty AnyDestination.
 */
#include "Tessaline/DestinationFactory.h"

#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URL.h"
#include "Tessaline/Link.h"
#include "Tessaline/ObjectHome.h"
#include "Tessaline/PageReferenceDestination.h"
#include "Tessaline/Record.h"

#include <exception>
#include <string>
#include <utility>

namespace tessaline {

using platform::foundation::JSON;
using platform::foundation::parseJSON;
using platform::foundation::stringMember;
using platform::foundation::URL;

namespace {

// The member under `key` when it is a JSON object.
std::optional<JSON> objectMember(const JSON& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_object()) return std::nullopt;
    return *it;
}

}  // namespace

AnyDestination DestinationFactory::create(std::string_view pageReference, std::optional<Org> org,
                                          AnyDestination original) noexcept {
    try {
        auto json = parseJSON(pageReference, /*requireContainer=*/true);
        if (!json || !json->is_object()) return {};
        auto type = stringMember(*json, "type");
        if (!type) return {};
        // A missing or non-object member becomes {}, so a known type then fails on its required
        // attribute, while other types still succeed.
        JSON attributes = objectMember(*json, "attributes").value_or(JSON::object());
        std::optional<JSON> state = objectMember(*json, "state");

        if (*type == "standard__recordPage") {
            auto recordId = stringMember(attributes, "recordId");
            if (!recordId) return {};
            Record record(std::move(*recordId), stringMember(attributes, "objectApiName"), std::move(org),
                          std::move(original));
            // The type and attributes are moved only inside a matched branch, which returns, so
            // the later comparisons still see them whole.
            record.pageReference_ = PageReference(std::move(*type), std::move(attributes), std::move(state));
            return record;
        }
        if (*type == "standard__objectPage") {
            auto objectApiName = stringMember(attributes, "objectApiName");
            if (!objectApiName) return {};
            ObjectHome home(std::move(*objectApiName), std::move(org), std::move(original));
            // Keeps what the constructor would not set: for objectApiName "Account" and actionName
            // "list", the reference still says "list", not the constructor's "home".
            home.pageReference_ = PageReference(std::move(*type), std::move(attributes), std::move(state));
            return home;
        }
        if (*type == "standard__webPage") {
            auto text = stringMember(attributes, "url");
            if (!text) return {};
            auto url = URL::fromString(*text);
            if (!url) return {};
            Link link(std::move(*url), std::move(org), std::move(original));
            link.pageReference_ = PageReference(std::move(*type), std::move(attributes), std::move(state));
            // Converting to AnyDestination clones the local, so the page reference must be in
            // place before this return.
            return link;
        }
        return PageReferenceDestination(std::move(org), std::move(original),
                                        PageReference(std::move(*type), std::move(attributes), std::move(state)));
    } catch (const std::exception&) {
        // Nothing above throws on bad input; a failure here (out of memory) is still an empty result.
        return {};
    }
}

}  // namespace tessaline
