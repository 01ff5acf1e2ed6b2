// The JavaScript fixture application of the worker tests (Fixture/): its manifest, resources and
// modules, loaded as a `WebRuntimeApp` the platform server can serve and as the manifest and providers
// that `WorkerEnvironment::bootstrap` takes. A mode other than "normal" adds the test-only resource
// "/vwr/res/fixtureMode.js", which sets `globalThis.__fixtureMode` before the worker's module runs.
//
// Thread safety: a plain value; the providers hold copies of what they serve.
#pragma once

#include "Corvessa/Bootstrap/Manifest.h"
#include "Corvessa/Bootstrappers/BootstrapProviders.h"
#include "TestSupport/PlatformServer/WebRuntimeApp.h"

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

namespace corvessa {
class WorkerEnvironment;
}  // namespace corvessa

namespace testsupport {

class WorkerFixture {
public:
    static constexpr const char* kModeResource = "/vwr/res/fixtureMode.js";

    // Loads Fixture/ in `mode` ("normal", "throwOnLoad", "readyWithNull", "noDastrelApi",
    // "noDraftQueue", "noPrefetch", ...). Throws std::runtime_error when a file is missing or broken.
    static WorkerFixture load(const std::string& mode = "normal",
                              const std::filesystem::path& folder = defaultFolder());
    static std::filesystem::path defaultFolder();

    const WebRuntimeApp& app() const { return app_; }
    // The same manifest with `app` serving its resources and modules (the fixture grown by generated
    // modules, say).
    WorkerFixture withApp(WebRuntimeApp app) const {
        WorkerFixture fixture = *this;
        fixture.app_ = std::move(app);
        return fixture;
    }
    const corvessa::Manifest& manifest() const { return manifest_; }
    // The same application with the demo record page (modules/recordPage.js as "c/recordPage", preloaded
    // after "c/page"): a quick action's page on a record shows the record's fields from the worker's
    // record data service and saves its edit form through the draft manager. Throws std::runtime_error
    // when the file is missing.
    WorkerFixture withRecordPage(const std::filesystem::path& folder = defaultFolder()) const;

    // The resource's text by its source, nothing when the application has no such resource.
    corvessa::ResourceProvider resourceProvider() const;
    // The module and all its dependencies, nothing for an unknown specifier. Label modules carry the
    // default locale's texts.
    corvessa::ModuleProvider moduleProvider() const;

private:
    WebRuntimeApp app_;
    corvessa::Manifest manifest_;
};

// A module's code as served for `locale`: a label module's "{{text}}" replaced by its text.
std::string moduleCode(const WebRuntimeApp& app, const WebRuntimeModule& module, const std::string& locale);

// Hands `done`, on the worker's context queue, the time-to-live values in milliseconds that the fixture
// worker bound in `environment` last received, as JSON text ({"uiApiRecord":0,"metadata":0} until set);
// "none" when no worker is bound or it is not the fixture's. Never waits for the worker.
void readFixtureTimeToLive(const corvessa::WorkerEnvironment& environment, std::function<void(std::string)> done);

}  // namespace testsupport
