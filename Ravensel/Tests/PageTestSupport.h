// What the page and registry tests share: a host platform as the app shell builds it (a service registry
// holding the view-provider registry and the observability schema service, a recording logger and
// instrumentation), layout documents decoded from JSON by Kestrimo, and providers that show which one
// built a node.
#pragma once

#include "Kestrimo/UVM/UVMRoot.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Foundation/Data.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Skelmira/O11yCustomSchemaService.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ravensel::testing {

inline tessaline::User testUser() {
    return tessaline::User("005xx", tessaline::Org("00Dxx", std::nullopt), "user@example.com", "A User", std::nullopt,
                           std::nullopt);
}

// The host's platform: a registry with a configured view-provider registry and the schema service.
struct HostPlatform {
    explicit HostPlatform(bool withLogger = true)
        : logger(withLogger ? std::make_shared<testsupport::RecordingLogger>() : nullptr),
          api(std::make_shared<tessaline::PlatformAPI>(testUser(), nullptr, nullptr, nullptr, instrumentation, nullptr,
                                                       logger, registry)) {
        registry->registerService(views, api);
        registry->add(skelmira::O11yCustomSchemaService::serviceIdentifier(),
                      std::make_shared<skelmira::O11yCustomSchemaService>(api));
    }
    ~HostPlatform() { registry->removeAll(); }
    HostPlatform(const HostPlatform&) = delete;
    HostPlatform& operator=(const HostPlatform&) = delete;

    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<testsupport::RecordingInstrumentation> instrumentation =
        std::make_shared<testsupport::RecordingInstrumentation>();
    std::shared_ptr<testsupport::RecordingLogger> logger;
    std::shared_ptr<ViewProviderService> views = std::make_shared<ViewProviderService>();
    std::shared_ptr<tessaline::PlatformAPI> api;
};

// A layout document from its JSON text, read by Kestrimo.
inline kestrimo::UVMRoot document(std::string_view json) {
    return kestrimo::UVMRoot::decode(platform::foundation::Data(json));
}

// A provider for `definitions` that draws the text "<label>: <definition>" for every node.
class LabelProvider : public RVLViewProvider {
public:
    LabelProvider(std::string label, std::vector<std::string> definitions)
        : label_(std::move(label)), definitions_(std::move(definitions)) {}
    bool canHandle(const std::string& definition) const override {
        return std::find(definitions_.begin(), definitions_.end(), definition) != definitions_.end();
    }
    platform::declarative::Element getView(const kestrimo::UVMView& model, const ComponentContext&) const override {
        return platform::declarative::text(label_ + ": " + model.definition);
    }

private:
    std::string label_;
    std::vector<std::string> definitions_;
};

}  // namespace ravensel::testing

namespace ravensel::testing {

// A provider for "test/probe" nodes that keeps the context of each node it builds and draws "probe".
class ContextProbe : public RVLViewProvider {
public:
    bool canHandle(const std::string& definition) const override { return definition == "test/probe"; }
    platform::declarative::Element getView(const kestrimo::UVMView&, const ComponentContext& context) const override {
        contexts->push_back(context);
        return platform::declarative::text("probe");
    }

    std::shared_ptr<std::vector<ComponentContext>> contexts = std::make_shared<std::vector<ComponentContext>>();
};

}  // namespace ravensel::testing
