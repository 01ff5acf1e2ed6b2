// The record browsing plugin: it offers no router or navigation of its own; creating it registers a
// KObjectsViewProvider with the view-provider registry ("RVLViewProviderService", 1), so its screens
// appear wherever a layout names "kobjects/list" or "kobjects/kobject".
//
// Thread safety: created on the main thread by the app shell.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Tessaline/Plugin.h"
#include "Tarvelle/Export.h"

#include <memory>
#include <string>

namespace tessaline {
class PlatformAPI;
class ServiceProvider;
}  // namespace tessaline

namespace tarvelle {

class TARVELLE_EXPORT KObjectsPlugin : public tessaline::Plugin {
public:
    // The creation failure: the localized "Missing required API".
    class TARVELLE_EXPORT Errors : public platform::foundation::Error {
    public:
        std::string description() const override;
    };

    static std::string name() { return "KObjectsPlugin"; }
    static constexpr const char* type = "native__kobjects";

    // Throws Errors when the platform API lacks a navigation, a network or a cache (nothing is registered
    // then). Without a registry or a ViewProviderService the plugin is made without registering.
    explicit KObjectsPlugin(std::shared_ptr<tessaline::PlatformAPI> platformAPI);

    const std::shared_ptr<tessaline::PlatformAPI> api;
    const std::shared_ptr<tessaline::ServiceProvider> serviceProvider;
};

}  // namespace tarvelle
