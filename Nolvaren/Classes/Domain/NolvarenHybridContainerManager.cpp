/*
 * Assembles the hybrid container around the bootstrapper's services and keeps it booted.
 * Everything the container needs, from bridge plugins to web view, instrumentation and navigation
 * policy, is attached before the manager exists; the manager then takes ownership, subscribes to
 * module invalidation and attempts the first boot. Later boots come from the invalidation
 * listener. The bootstrapper is shared state: it receives the container's web view and the flag
 * that marks modules as invalidated.
 */
#include "Nolvaren/Classes/Domain/NolvarenHybridContainerManager.h"

#include "Corvessa/Container/HybridContainer.h"
#include "Corvessa/MHC/O11yInstrumentation.h"
#include "Gallowin/Domain/Runtime/PlatformRuntimeWebView.h"
#include "Gallowin/Domain/Runtime/VSDKBootstrapper.h"
#include "Nolvaren/Classes/NolvarenLogger.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Wrenmoor/CumulexO11YLogger.h"

namespace nolvaren {

namespace {

// The draft-queue plugin, then the host's plugins in the host's order.
std::vector<std::shared_ptr<outside::cumulex::Plugin>> containerPlugins(
    const gallowin::VSDKBootstrapper& bootstrapper, const std::shared_ptr<CumulexPluginManagingProtocol>& managing,
    CumulexPluginManagingProtocol::Presenter presenter) {
    // The draft-queue plugin goes in first and does not depend on the host, so a null `managing`
    // yields a list of exactly one.
    std::vector<std::shared_ptr<outside::cumulex::Plugin>> plugins{bootstrapper.draftQueuePlugin()};
    if (!managing) return plugins;
    auto logger = std::make_shared<wrenmoor::CumulexO11YLogger>(bootstrapper.instrumentedSession(),
                                                                evrander::CumulexLogLevel::INFO);
    // The presenter is moved into the host's call, so it cannot be used again after this line.
    for (auto& plugin : managing->getPlugins(logger, std::move(presenter))) plugins.push_back(std::move(plugin));
    return plugins;
}

}  // namespace

std::shared_ptr<NolvarenHybridContainerManager> NolvarenHybridContainerManager::make(
    std::shared_ptr<gallowin::VSDKBootstrapper> vsdkBootstrapper, std::shared_ptr<tessaline::Navigation> navigation,
    const std::shared_ptr<CumulexPluginManagingProtocol>& cumulexPluginManaging,
    CumulexPluginManagingProtocol::Presenter presenter) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto plugins = containerPlugins(*vsdkBootstrapper, cumulexPluginManaging, std::move(presenter));
    auto container = corvessa::HybridContainer::make(kContainerName, vsdkBootstrapper->containerManager(),
                                                     vsdkBootstrapper->mhcBooter(), std::move(plugins), nullptr, true,
                                                     false);
    // Must precede the boot attempt at the end, because the bootstrapper loads the runtime's page
    // into this web view.
    vsdkBootstrapper->setWebView(std::make_shared<gallowin::PlatformRuntimeWebView>(container->webView()));
    container->setInstrumentation(
        std::make_shared<corvessa::O11yInstrumentation>(vsdkBootstrapper->instrumentedSession()));
    // The web view refers to its policy weakly, so this local is what keeps the policy alive until
    // the manager takes it over below.
    auto policy = std::make_shared<NolvarenWebViewNavigationDelegate>(std::move(navigation),
                                                                      vsdkBootstrapper->instanceURL());
    container->webView()->setNavigationDelegate(policy);
    // The moves leave `vsdkBootstrapper`, `container` and `policy` empty, so any further wiring
    // belongs above this line or must go through `manager`. The private Token lets `make_shared`
    // reach a public constructor that outside code has no Token to call.
    auto manager = std::make_shared<NolvarenHybridContainerManager>(Token{}, std::move(vsdkBootstrapper),
                                                                    std::move(container), std::move(policy));
    // Called on the finished object because `weak_from_this()` is empty inside a constructor.
    // Listening comes before booting, so an invalidation reported during the boot already finds
    // its listener.
    manager->listenForModuleInvalidation();
    manager->bootIfRuntimeBooted();
    return manager;
}

NolvarenHybridContainerManager::NolvarenHybridContainerManager(
    Token, std::shared_ptr<gallowin::VSDKBootstrapper> vsdkBootstrapper,
    std::shared_ptr<corvessa::HybridContainer> hybridContainer,
    std::shared_ptr<NolvarenWebViewNavigationDelegate> navigationDelegate)
    : hybridContainer_(std::move(hybridContainer)),
      vsdkBootstrapper_(std::move(vsdkBootstrapper)),
      navigationDelegate_(std::move(navigationDelegate)) {}

void NolvarenHybridContainerManager::listenForModuleInvalidation() {
    // The bootstrapper keeps its listeners, so the listener holds neither it nor the manager.
    std::weak_ptr<gallowin::VSDKBootstrapper> weakBootstrapper = vsdkBootstrapper_;
    std::weak_ptr<NolvarenHybridContainerManager> weakSelf = weak_from_this();
    vsdkBootstrapper_->registerOnModuleInvalidation([weakBootstrapper, weakSelf](const std::string&) {
        NolvarenLogger::log("Received modules invalidated call, will re-boot hybrid container.",
                            tessaline::LogLevel::info);
        // The flag is set before the container boots again, so that the new boot already sees the
        // modules as invalidated.
        if (auto bootstrapper = weakBootstrapper.lock()) bootstrapper->setModulesInvalidated(true);
        // The lock also keeps the manager, and through it the container, alive for the length of
        // the call.
        if (auto self = weakSelf.lock()) self->hybridContainer_->bootstrap();
    });
}

// When the runtime has not booted, this only logs and does not schedule a retry. Within this class
// the next boot then comes from the invalidation listener.
void NolvarenHybridContainerManager::bootIfRuntimeBooted() {
    if (vsdkBootstrapper_->isVWRBootstrapped()) {
        hybridContainer_->bootstrap();
    } else {
        NolvarenLogger::log("Did not call container bootstrap as VWR is not booted!", tessaline::LogLevel::info);
    }
}

}  // namespace nolvaren
