/*
 * Makes an object type's description from a JSON answer, all or nothing. The required members are
 * looked up first, without throwing on a wrong shape, and the result is built once all of them are
 * known to be there.
 */
#include "Gallowin/Domain/Service/RVLModelExtensions/ObjectRepresentationFromDastrel.h"

#include "Gallowin/Domain/Service/RVLModelExtensions/DastrelObjectThemeInfo.h"
#include "Platform/Foundation/JSON.h"

namespace gallowin {
namespace {

const platform::foundation::JSON* memberOf(const platform::foundation::JSON& values, const char* key) {
    if (!values.is_object()) return nullptr;
    auto member = values.find(key);
    // Points into values, so it must not be used after values is gone or changed.
    return member == values.end() ? nullptr : &*member;
}

std::optional<std::string> objectInfoText(const platform::foundation::JSON& values, const char* key) {
    const auto* member = memberOf(values, key);
    if (!member || !member->is_string()) return std::nullopt;
    return member->get<std::string>();
}

}  // namespace

std::optional<ravensel::ObjectRepresentation> objectRepresentation(const platform::foundation::JSON& dastrelValues) {
    auto apiName = objectInfoText(dastrelValues, "apiName");
    auto label = objectInfoText(dastrelValues, "label");
    auto labelPlural = objectInfoText(dastrelValues, "labelPlural");
    const auto* themeInfo = memberOf(dastrelValues, "themeInfo");
    // The theme's own reader would accept a non-object and give empty texts, so the refusal has to
    // happen here.
    if (!apiName || !label || !labelPlural || !themeInfo || !themeInfo->is_object()) return std::nullopt;
    auto theme = DastrelObjectThemeInfo::fromDastrelValues(*themeInfo);
    // iconUrl goes before color here, the reverse of DastrelObjectThemeInfo; both are texts, so a
    // swap would be easy to miss.
    return ravensel::ObjectRepresentation(std::move(*apiName), std::move(*label), std::move(*labelPlural),
                                          ravensel::ThemeRepresentation(std::move(theme.iconUrl),
                                                                        std::move(theme.color)));
}

}  // namespace gallowin
