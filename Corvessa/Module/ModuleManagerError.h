// The error of the module manager and its bridge plugin.
//
// `description()` is the fixed message ("Mapping URL is invalid!", ...); `caseName()` is the case's name,
// which is what a log line shows when it interpolates the error itself. Equal by case.
//
// Thread safety: an immutable value.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace corvessa {

class CORVESSA_EXPORT ModuleManagerError : public platform::foundation::Error {
public:
    enum class Code {
        failedMappingDownload,
        failedRecursiveModuleLoad,
        invalidModuleURL,
        failedModuleDownload,
        failedJSONStringConversion,
        emptyModuleSpecifier,
        invalidMappingURL,
    };

    explicit ModuleManagerError(Code code) : code_(code) {}

    Code code() const { return code_; }
    std::string description() const override;
    // "failedMappingDownload", ..., "emptyModuleSpecifer" (the case name as the runtime has always
    // logged it), "invalidMappingURL".
    std::string caseName() const;

    bool operator==(const ModuleManagerError& other) const { return code_ == other.code_; }

private:
    Code code_;
};

}  // namespace corvessa
