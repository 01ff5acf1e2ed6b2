#include "TestSupport/Worker/FixtureModulePlugin.h"

#include "Platform/Foundation/JSON.h"
#include "TestSupport/Worker/WorkerFixture.h"

namespace testsupport {

namespace {

using platform::foundation::JSON;
using outside::cumulex::Callback;

JSON notFound(const std::string& what) { return JSON{{"code", "NOT_FOUND"}, {"message", "No module for " + what}}; }

}  // namespace

FixtureModulePlugin::FixtureModulePlugin(WebRuntimeApp app)
    : app_(std::make_shared<const WebRuntimeApp>(std::move(app))) {}

std::string FixtureModulePlugin::pluginNamespace() const { return "ModuleManagementPlugin"; }

void FixtureModulePlugin::bind(outside::cumulex::Binder& binder) {
    binder.bind("getModuleURL",
                [app = app_](std::string specifier, Callback<std::string> onURL, Callback<JSON> onError) {
                    if (app->module(specifier)) {
                        onURL(app->modulePath(specifier));
                    } else {
                        onError(notFound(specifier));
                    }
                });
    binder.bind("getModule", [app = app_](std::string url, Callback<std::string> onJSON, Callback<JSON> onError) {
        for (const auto& module : app->modules) {
            if (app->modulePath(module.specifier) != url) continue;
            onJSON(JSON{{"status", 200}, {"data", moduleCode(*app, module, WebRuntimeApp::kDefaultLocale)}}.dump());
            return;
        }
        onError(notFound(url));
    });
}

}  // namespace testsupport
