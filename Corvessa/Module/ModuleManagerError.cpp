/*
 * Turns an error code into its two fixed texts: a sentence for display and a short case name for
 * logs. Both functions switch over the same enum with no shared table, so a new code needs an
 * entry in each.
 */
#include "Corvessa/Module/ModuleManagerError.h"

namespace corvessa {

std::string ModuleManagerError::description() const {
    switch (code_) {
        case Code::failedMappingDownload: return "Mapping download failed!";
        case Code::failedRecursiveModuleLoad: return "Recursive module loading failed!";
        case Code::invalidModuleURL: return "Module URL is invalid!";
        case Code::failedModuleDownload: return "Module download failed!";
        case Code::failedJSONStringConversion: return "Conversion to JSON string failed!";
        case Code::emptyModuleSpecifier: return "Module specifier is empty!";
        case Code::invalidMappingURL: return "Mapping URL is invalid!";
    }
    // With no default label, compilers can warn about an enumerator left out of the switch. A
    // value outside the enum lands here and gives an empty string.
    return {};
}

std::string ModuleManagerError::caseName() const {
    switch (code_) {
        case Code::failedMappingDownload: return "failedMappingDownload";
        case Code::failedRecursiveModuleLoad: return "failedRecursiveModuleLoad";
        case Code::invalidModuleURL: return "invalidModuleURL";
        case Code::failedModuleDownload: return "failedModuleDownload";
        case Code::failedJSONStringConversion: return "failedJSONStringConversion";
        case Code::emptyModuleSpecifier: return "emptyModuleSpecifer";
        case Code::invalidMappingURL: return "invalidMappingURL";
    }
    return {};
}

}  // namespace corvessa
