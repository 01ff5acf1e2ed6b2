#include "Ravensel/BaseComponents/ViewModels/QuorvaneButtonViewModel.h"

#include "Ravensel/BaseComponents/ViewModels/QuorvaneButtonError.h"
#include "Ravensel/Extensions/StringLocalization.h"
#include "Ravensel/Mapper/ComponentContext.h"

namespace ravensel {

using kestrimo::FreeJSONObject;
using kestrimo::FreeJSONValue;

namespace {

const FreeJSONValue* member(const FreeJSONObject& properties, std::string_view key) {
    auto found = properties.find(std::string(key));
    return found == properties.end() ? nullptr : &found->second;
}

std::optional<std::string> text(const FreeJSONObject& properties, std::string_view key) {
    const auto* value = member(properties, key);
    if (value == nullptr || value->stringValue() == nullptr) return std::nullopt;
    return *value->stringValue();
}

std::shared_ptr<RVLButtonHandling> handlerOf(const ComponentContext& context) {
    if (!context.properties) return nullptr;
    const auto* value = member(*context.properties, kRVLButtonHandlingKey);
    if (value == nullptr || value->hostObject() == nullptr) return nullptr;
    return value->hostObject()->as<RVLButtonHandling>();
}

std::string required(std::optional<std::string> value) {
    if (!value) throw QuorvaneButtonError(QuorvaneButtonError::Code::missingRequiredProperty);
    return std::move(*value);
}

}  // namespace

QuorvaneButtonViewModel::QuorvaneButtonViewModel(std::optional<std::string> name, FreeJSONObject nodeProperties,
                                                 const ComponentContext& context)
    : id(required(text(nodeProperties, "id"))),
      name(std::move(name)),
      label(localized(required(text(nodeProperties, "label")), context.bundleId)),
      style(buttonTypeFromRawValue(text(nodeProperties, "style").value_or("")).value_or(ButtonType::neutralButton)),
      leadingIcon(text(nodeProperties, "leadingIcon")),
      trailingIcon(text(nodeProperties, "trailingIcon")),
      handler(handlerOf(context)) {
    if (!handler) throw QuorvaneButtonError(QuorvaneButtonError::Code::missingRequiredProperty);
    if (const auto* width = member(nodeProperties, "fixedWidth")) fixedWidth = width->intValue();
    properties = std::move(nodeProperties);
}

}  // namespace ravensel
