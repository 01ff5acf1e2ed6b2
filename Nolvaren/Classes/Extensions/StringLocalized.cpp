/*
 * Fetches display texts by key through the platform's label lookup, to which it hands Nolvaren's
 * bundle along with either a default text or the arguments to fill in.
 */
#include "Nolvaren/Classes/Extensions/StringLocalized.h"

#include "Nolvaren/Classes/NolvarenBundle.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/LabelLookup.h"

namespace nolvaren {

std::string localized(const std::string& key, const std::string& value) {
    return platform::foundation::localizedLabel(key, *nolvarenBundle(), value);
}

std::string localizedWithFormat(const std::string& key, const std::vector<std::string>& arguments) {
    return platform::foundation::localizedLabelWithFormat(key, *nolvarenBundle(), arguments);
}

}  // namespace nolvaren
