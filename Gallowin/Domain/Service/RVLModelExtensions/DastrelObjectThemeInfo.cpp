/*
 * Copies the two theme texts out of a JSON answer, testing the type before each read so that odd
 * input yields empty texts.
 */
#include "Gallowin/Domain/Service/RVLModelExtensions/DastrelObjectThemeInfo.h"

#include "Platform/Foundation/JSON.h"

namespace gallowin {
namespace {

std::string themeText(const platform::foundation::JSON& values, const char* key) {
    if (!values.is_object()) return {};
    auto member = values.find(key);
    return member != values.end() && member->is_string() ? member->get<std::string>() : std::string();
}

}  // namespace

DastrelObjectThemeInfo DastrelObjectThemeInfo::fromDastrelValues(const platform::foundation::JSON& dastrelValues) {
    // Filled by position, so this must follow the struct's member order.
    return {themeText(dastrelValues, "color"), themeText(dastrelValues, "iconUrl")};
}

}  // namespace gallowin
