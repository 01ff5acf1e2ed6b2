/*
 * Finds a text by its English key in the main bundle's table and falls back to the key itself.
 */
#include "CumulexPluginDocumentScanner/Localization.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/LabelLookup.h"

namespace cumulexplugindocumentscanner {

std::string localized(const std::string& key, const std::string&) {
    return platform::foundation::textOf(*platform::foundation::Bundle::main(), key, "Localizable").value_or(key);
}

}  // namespace cumulexplugindocumentscanner
