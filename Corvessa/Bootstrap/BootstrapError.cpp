/*
 * Pairs each boot failure with its text. The constructor is private, so the named factories decide
 * which kinds carry a name, and description() relies on that pairing when it builds the message.
 */
#include "Corvessa/Bootstrap/BootstrapError.h"

namespace corvessa {

BootstrapError BootstrapError::resourceMissing(std::string name) {
    return BootstrapError(Kind::resourceMissing, std::move(name));
}

BootstrapError BootstrapError::moduleMissing(std::string name) {
    return BootstrapError(Kind::moduleMissing, std::move(name));
}

// The empty braces give an optional without a value, not an empty name, so two errors of this kind
// compare equal.
BootstrapError BootstrapError::failedManifestDownload() { return BootstrapError(Kind::failedManifestDownload, {}); }

BootstrapError BootstrapError::failedResourceModuleDownloads() {
    return BootstrapError(Kind::failedResourceModuleDownloads, {});
}

BootstrapError BootstrapError::failedAppUpdate() { return BootstrapError(Kind::failedAppUpdate, {}); }

BootstrapError BootstrapError::manifestMissing() { return BootstrapError(Kind::manifestMissing, {}); }

std::string BootstrapError::description() const {
    switch (kind_) {
        // Dereferencing is valid because the factory for this kind, like the one for
        // moduleMissing, has to be given a name.
        case Kind::resourceMissing: return "Resource " + *name_ + " is missing from cache!";
        case Kind::moduleMissing: return "Module " + *name_ + " is missing from cache!";
        case Kind::failedManifestDownload: return "Manifest download failed!";
        case Kind::failedResourceModuleDownloads: return "Resource and module downloads failed!";
        case Kind::failedAppUpdate: return "App update failed!";
        case Kind::manifestMissing: return "Manifest is missing from cache!";
    }
    return "Manifest is missing from cache!";
}

}  // namespace corvessa
