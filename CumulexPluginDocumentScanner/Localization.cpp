#include "CumulexPluginDocumentScanner/Localization.h"

#include "Platform/Foundation/Bundle.h"

namespace cumulexplugindocumentscanner {

std::string localized(const std::string& key, const std::string&) {
    return platform::foundation::Bundle::main()->localizedString(key, "Localizable").value_or(key);
}

}  // namespace cumulexplugindocumentscanner
