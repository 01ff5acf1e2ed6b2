/*
 * Passes ready-made argument texts to the shared label lookup; no plural form is chosen here,
 * unlike with FormatArgument.
 */
#include "Quintarel/Classes/Presentation/LocalizedWithFormat.h"

#include "Platform/Foundation/LabelLookup.h"

namespace quintarel {

std::string localizedWithFormat(const std::string& key, const std::vector<std::string>& arguments) {
    using platform::foundation::Bundle;
    return platform::foundation::localizedLabelWithFormat(key, *Bundle::named("Quintarel"), arguments);
}

}  // namespace quintarel
