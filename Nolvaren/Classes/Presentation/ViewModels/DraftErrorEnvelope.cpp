/*
 * Reduces a draft's error body to display messages and a verdict on whether the draft can still be
 * resolved. decodeBody() flattens all envelopes into one list of items and throws on the first
 * fault; decodeDraftErrorBody() catches that, or else splits the items into messages and codes and
 * passes the codes to errorsAreUnresolvable().
 */
#include "Nolvaren/Classes/Presentation/ViewModels/DraftErrorEnvelope.h"

#include "Platform/Foundation/JSON.h"
#include "Ravensel/Utilities/RVLUtilities.h"

#include <stdexcept>

namespace nolvaren {

namespace {

using platform::foundation::JSON;

struct DecodedItem {
    std::string message;
    std::string errorCode;
};

const JSON& required(const JSON& object, const char* key) {
    if (!object.is_object() || !object.contains(key)) throw std::runtime_error(std::string("missing key ") + key);
    return object.at(key);
}

// A missing key passes, but a null does not count as text: "field": null makes the whole body
// undecodable.
void requireTextIfPresent(const JSON& object, const char* key) {
    if (object.contains(key) && !object.at(key).is_string()) throw std::runtime_error(std::string("not text: ") + key);
}

// Both "message" and "errorCode" are mandatory. The field names are checked for their type only
// and then dropped.
DecodedItem decodeItem(const JSON& item) {
    const auto& message = required(item, "message");
    const auto& code = required(item, "errorCode");
    if (!message.is_string() || !code.is_string()) throw std::runtime_error("message and errorCode must be text");
    requireTextIfPresent(item, "field");
    requireTextIfPresent(item, "fieldLabel");
    return {message.get<std::string>(), code.get<std::string>()};
}

std::vector<DecodedItem> decodeItems(const JSON& array) {
    if (!array.is_array()) throw std::runtime_error("expected an array of errors");
    std::vector<DecodedItem> items;
    for (const auto& item : array) items.push_back(decodeItem(item));
    return items;
}

// Every item of the body, in display order; throws on any shape fault before anything is returned.
std::vector<DecodedItem> decodeBody(std::string_view body) {
    const auto json = platform::foundation::parseJSONOrThrow(body);
    if (!json.is_array()) throw std::runtime_error("expected an array of envelopes");
    std::vector<DecodedItem> all;
    for (const auto& envelope : json) {
        const auto& output = required(envelope, "output");
        // Record errors go before field errors within each envelope. The decoded list is a
        // temporary, so its items can be moved out.
        for (auto& item : decodeItems(required(output, "errors"))) all.push_back(std::move(item));
        const auto& fieldErrors = required(output, "fieldErrors");
        if (!fieldErrors.is_object()) throw std::runtime_error("fieldErrors must be an object");
        for (const auto& [field, items] : fieldErrors.items()) {
            for (auto& item : decodeItems(items)) all.push_back(std::move(item));
        }
    }
    return all;
}

}  // namespace

// One matching code is enough, compared exactly and case-sensitively; an empty list gives false.
bool errorsAreUnresolvable(const std::vector<std::string>& codes) {
    for (const auto& code : codes) {
        if (code == "INSUFFICIENT_ACCESS_OR_READONLY" || code == "ENTITY_IS_DELETED") return true;
    }
    return false;
}

std::variant<DraftErrorSummary, DraftErrorDecodingFailure> decodeDraftErrorBody(std::string_view body) {
    std::vector<DecodedItem> items;
    try {
        // Assigned only when the whole body has decoded, so a failure never yields a partial
        // summary.
        items = decodeBody(body);
    } catch (const std::exception& error) {
        return DraftErrorDecodingFailure{error.what()};
    }
    DraftErrorSummary summary;
    std::vector<std::string> codes;
    for (const auto& item : items) {
        codes.push_back(item.errorCode);
        summary.messages.push_back(ravensel::RVLUtilities::parseSpecial(item.message));
    }
    // The verdict covers the codes of all envelopes, record and field errors alike: one
    // "ENTITY_IS_DELETED" among ten items marks the whole draft unresolvable.
    summary.unresolvable = errorsAreUnresolvable(codes);
    return summary;
}

}  // namespace nolvaren
