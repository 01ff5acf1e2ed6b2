// Why booting the web application from its stores failed: a listed resource or module is not cached, or
// a download or update of the application failed, or no manifest is cached.
//
// The page and worker bootstrappers raise `resourceMissing` with the resource's source and `moduleMissing`
// with the specifier of a module the manifest names whose cached definitions are missing; the boot
// manager raises the others. Equal by case and name.
//
// Thread safety: an immutable value.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/Error.h"

#include <optional>
#include <string>

namespace corvessa {

class CORVESSA_EXPORT BootstrapError : public platform::foundation::Error {
public:
    enum class Kind {
        resourceMissing,
        moduleMissing,
        failedManifestDownload,
        failedResourceModuleDownloads,
        failedAppUpdate,
        manifestMissing,
    };

    // "Resource <name> is missing from cache!"
    static BootstrapError resourceMissing(std::string name);
    // "Module <name> is missing from cache!"
    static BootstrapError moduleMissing(std::string name);
    // "Manifest download failed!"
    static BootstrapError failedManifestDownload();
    // "Resource and module downloads failed!"
    static BootstrapError failedResourceModuleDownloads();
    // "App update failed!"
    static BootstrapError failedAppUpdate();
    // "Manifest is missing from cache!"
    static BootstrapError manifestMissing();

    Kind kind() const { return kind_; }
    // The missing resource's or module's name; set only for those two cases.
    const std::optional<std::string>& name() const { return name_; }

    std::string description() const override;

    bool operator==(const BootstrapError& other) const { return kind_ == other.kind_ && name_ == other.name_; }

private:
    BootstrapError(Kind kind, std::optional<std::string> name) : kind_(kind), name_(std::move(name)) {}

    Kind kind_;
    std::optional<std::string> name_;
};

}  // namespace corvessa
