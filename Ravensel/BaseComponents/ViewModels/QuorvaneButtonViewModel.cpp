/*
 * Reads a button's node and context once into plain fields while constructing, and throws instead
 * of leaving a button half made. Texts come from the node, the tap handler only from the context.
 */
#include "Ravensel/BaseComponents/ViewModels/QuorvaneButtonViewModel.h"

#include "Ravensel/BaseComponents/ViewModels/QuorvaneButtonError.h"
#include "Ravensel/Extensions/StringLocalization.h"
#include "Ravensel/Mapper/ComponentContext.h"
#include "Ravensel/Utilities/NodeProperties.h"

namespace ravensel {

using kestrimo::FreeJSONObject;

namespace {

// Each missing link in the lookup (no properties, no entry, no host object) gives null, which the
// constructor turns into its error.
std::shared_ptr<RVLButtonHandling> handlerOf(const ComponentContext& context) {
    if (!context.properties) return nullptr;
    const auto found = context.properties->find(std::string(kRVLButtonHandlingKey));
    if (found == context.properties->end() || found->second.hostObject() == nullptr) return nullptr;
    return found->second.hostObject()->as<RVLButtonHandling>();
}

// Unwraps a property inside the initialiser list, so a missing "id" throws before the label is
// localized or the handler looked up.
std::string required(std::optional<std::string> value) {
    if (!value) throw QuorvaneButtonError(QuorvaneButtonError::Code::missingRequiredProperty);
    return std::move(*value);
}

}  // namespace

QuorvaneButtonViewModel::QuorvaneButtonViewModel(std::optional<std::string> name, FreeJSONObject nodeProperties,
                                                 const ComponentContext& context)
    : id(required(textProperty(nodeProperties, "id"))),
      name(std::move(name)),
      label(localized(required(textProperty(nodeProperties, "label")), context.bundleId)),
      style(buttonTypeFromRawValue(textProperty(nodeProperties, "style").value_or(""))
                .value_or(ButtonType::neutralButton)),
      fixedWidth(integerProperty(nodeProperties, "fixedWidth")),
      leadingIcon(textProperty(nodeProperties, "leadingIcon")),
      trailingIcon(textProperty(nodeProperties, "trailingIcon")),
      handler(handlerOf(context)) {
    if (!handler) throw QuorvaneButtonError(QuorvaneButtonError::Code::missingRequiredProperty);
    // Moved last, after the initialisers have read their values from it.
    properties = std::move(nodeProperties);
}

}  // namespace ravensel
