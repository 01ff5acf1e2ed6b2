// Why a plugin could not be created: a capability its platform API lacks, or another unmet requirement.
//
// The description names the case and its payload, e.g. `missingRequiredAPI("network")` or
// `requirementsNotMet(reason: "no offline store")`.
//
// Thread safety: an immutable value.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Tessaline/Export.h"

#include <string>

namespace tessaline {

class TESSALINE_EXPORT PluginError : public platform::foundation::Error {
public:
    enum class Kind { missingRequiredAPI, requirementsNotMet };

    // The platform API lacks the named capability.
    static PluginError missingRequiredAPI(std::string capability);
    // The plugin cannot run, for `reason`.
    static PluginError requirementsNotMet(std::string reason);

    Kind kind() const { return kind_; }
    // The missing capability, or the reason.
    const std::string& payload() const { return payload_; }

    std::string description() const override;

private:
    PluginError(Kind kind, std::string payload);

    Kind kind_;
    std::string payload_;
};

}  // namespace tessaline
