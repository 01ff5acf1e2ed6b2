/*
 * Converts a destination into a page reference for the web runtime, but only when it represents a
 * standard__quickAction page whose attributes are all texts.
 */
#include "Nolvaren/Classes/Domain/DestinationVSDKPageRef.h"

#include "Platform/Foundation/JSON.h"
#include "Tessaline/PageReferenceRepresentable.h"

namespace nolvaren {

namespace {

// The object's members when all of them are texts.
std::optional<std::map<std::string, std::string>> textValues(const platform::foundation::JSON& json) {
    // An empty object passes and gives an empty map, unlike a value that is no object.
    if (!json.is_object()) return std::nullopt;
    std::map<std::string, std::string> values;
    for (const auto& [key, value] : json.items()) {
        // One member of another kind rejects the whole object, so no partial map comes out.
        if (!value.is_string()) return std::nullopt;
        values.emplace(key, value.get<std::string>());
    }
    return values;
}

}  // namespace

std::optional<corvessa::PageRef> convertToVSDKPageRef(const tessaline::Destination& destination) {
    const auto* representable = dynamic_cast<const tessaline::PageReferenceRepresentable*>(&destination);
    if (!representable) return std::nullopt;
    const auto& pageReference = representable->pageReference();
    auto attributes = textValues(pageReference.attributes());
    if (!attributes || pageReference.type() != "standard__quickAction") return std::nullopt;
    const auto& state = pageReference.state();
    // State is treated more leniently than attributes: when it is missing or holds a non-text
    // value, the page reference is still made, with empty state.
    auto stateValues = state ? textValues(*state) : std::nullopt;
    return corvessa::PageRef{pageReference.type(), std::move(*attributes),
                             stateValues.value_or(std::map<std::string, std::string>{})};
}

}  // namespace nolvaren
