// Serves the fixture application's modules to a worker under "ModuleManagementPlugin", standing in for
// the module management plugin: "getModuleURL"(specifier, onURL, onError) hands out the module's server
// path, "getModule"(url, onJSON, onError) answers the JSON text {"status": 200, "data": <code>} for a
// path it handed out. Unknown specifiers and URLs go to onError as {"code": "NOT_FOUND", "message"}.
//
// Thread safety: immutable after construction; its methods run on the worker's queue.
#pragma once

#include "Outside/Cumulex/Plugin.h"
#include "TestSupport/PlatformServer/WebRuntimeApp.h"

#include <map>
#include <memory>
#include <string>

namespace testsupport {

class FixtureModulePlugin : public outside::cumulex::Plugin {
public:
    explicit FixtureModulePlugin(WebRuntimeApp app);

    std::string pluginNamespace() const override;
    void bind(outside::cumulex::Binder& binder) override;

private:
    // The application and each module's "getModule" answer by its path, made once.
    struct Served {
        WebRuntimeApp app;
        std::map<std::string, std::string> answers;
    };

    // Shared with the bound methods, which may outlive the plugin.
    std::shared_ptr<const Served> served_;
};

}  // namespace testsupport
