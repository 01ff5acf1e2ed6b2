/*
 * Builds the whole answer table at construction, and the two bound methods then only look things
 * up. A worker trades a specifier for a path with "getModuleURL" and passes that path to
 * "getModule", so the table's keys and the paths handed out must both come from modulePath.
 */
#include "TestSupport/Worker/FixtureModulePlugin.h"

#include "Platform/Foundation/JSON.h"
#include "TestSupport/Worker/WorkerFixture.h"

namespace testsupport {

namespace {

using platform::foundation::JSON;
using outside::cumulex::Callback;

JSON notFound(const std::string& what) { return JSON{{"code", "NOT_FOUND"}, {"message", "No module for " + what}}; }

}  // namespace

FixtureModulePlugin::FixtureModulePlugin(WebRuntimeApp app) {
    auto served = std::make_shared<Served>();
    for (const auto& module : app.modules) {
        served->answers[app.modulePath(module.specifier)] =
            JSON{{"status", 200}, {"data", moduleCode(app, module, WebRuntimeApp::kDefaultLocale)}}.dump();
    }
    // Moved only after the loop, which still reads the modules, paths and code from `app`.
    served->app = std::move(app);
    served_ = std::move(served);
}

std::string FixtureModulePlugin::pluginNamespace() const { return "ModuleManagementPlugin"; }

void FixtureModulePlugin::bind(outside::cumulex::Binder& binder) {
    binder.bind("getModuleURL",
                [served = served_](std::string specifier, Callback<std::string> onURL, Callback<JSON> onError) {
                    if (served->app.module(specifier)) {
                        onURL(served->app.modulePath(specifier));
                    } else {
                        onError(notFound(specifier));
                    }
                });
    binder.bind("getModule",
                [served = served_](std::string url, Callback<std::string> onJSON, Callback<JSON> onError) {
                    // The match is exact: a path with anything added, such as a query, goes to
                    // onError.
                    const auto answer = served->answers.find(url);
                    if (answer != served->answers.end()) {
                        onJSON(answer->second);
                    } else {
                        onError(notFound(url));
                    }
                });
}

}  // namespace testsupport
