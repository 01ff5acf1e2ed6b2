// The answer of a host's enablement check, the keys of the context a plugin passes to it, and the
// check's function type.
//
// Thread safety: values; immutable.
#pragma once

#include "Evrander/Export.h"
#include "Evrander/ServiceAccessError.h"
#include "Platform/Foundation/JSONFwd.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace evrander {

class EVRANDER_EXPORT EnablementCheckResult {
public:
    // Enabled, no error.
    static EnablementCheckResult success();
    // Not enabled: kind pluginNotEnabled, described by `message`.
    static EnablementCheckResult failure(const std::string& message);
    // Not enabled: kind unexpected, described by the error's description (its what() for an exception
    // that is not a platform error).
    static EnablementCheckResult failure(const std::exception& error);
    // Not enabled, without an error.
    static EnablementCheckResult notEnabled();
    // Not enabled: an error of `kind`, described by `description` when there is one.
    static EnablementCheckResult failure(ServiceAccessError::ErrorKind kind, std::optional<std::string> description);

    bool enabled() const { return enabled_; }
    const std::optional<ServiceAccessError>& error() const { return error_; }

private:
    EnablementCheckResult(bool enabled, std::optional<ServiceAccessError> error)
        : enabled_(enabled), error_(std::move(error)) {}

    bool enabled_;
    std::optional<ServiceAccessError> error_;
};

// The keys of the context map passed to CumulexNativeService::serviceIsEnabled.
struct EVRANDER_EXPORT EnablementCheckContext {
    EnablementCheckContext() = delete;
    static constexpr const char* PluginTaskName = "PluginTaskName";
    static constexpr const char* PluginFeatureName = "PluginFeatureName";
};

// A host's enablement check: gets the context (a JSON object, or nothing) and answers by calling the
// completion once, from any thread, or by throwing.
using EnablementCheck = std::function<void(const std::optional<platform::foundation::JSON>& context,
                                           std::function<void(EnablementCheckResult)> completion)>;

}  // namespace evrander
