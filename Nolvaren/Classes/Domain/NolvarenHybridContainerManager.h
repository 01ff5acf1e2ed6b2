// Owns the runtime plugin's one hybrid container ("Nolvaren"), which every quick-action page of the
// plugin shows in turn. make() creates it with the draft-queue bridge plugin and then the host's bridge
// plugins, lends its web view to the bootstrapper (which loads the runtime's page into it), installs the
// plugin's navigation policy on that web view, boots it when the runtime has booted, and boots it again
// with a fresh download whenever the runtime reports invalidated modules.
//
// Ownership: held by std::shared_ptr by the plugin; the module-invalidation listener holds it weakly and
// stays registered after it is gone, then only logging and marking the bootstrapper.
//
// Thread safety: made on the main queue; the accessors may be read from any thread. The invalidation
// listener runs on the thread that reports the invalidation.
#pragma once

#include "Nolvaren/Classes/Domain/CumulexPluginManagingProtocol.h"
#include "Nolvaren/Classes/Domain/NolvarenWebViewNavigationDelegate.h"
#include "Nolvaren/Export.h"

#include <memory>

namespace corvessa {
class HybridContainer;
}
namespace gallowin {
class VSDKBootstrapper;
}
namespace tessaline {
class Navigation;
}

namespace nolvaren {

class NOLVAREN_EXPORT NolvarenHybridContainerManager
    : public std::enable_shared_from_this<NolvarenHybridContainerManager> {
public:
    static constexpr const char* kContainerName = "Nolvaren";

    // Creates, wires and possibly boots the container (see above). Throws what HybridContainer::make
    // throws (no web view, two plugins sharing a namespace).
    // REQUIRES: the main queue; `vsdkBootstrapper` and its container boot manager are not null.
    static std::shared_ptr<NolvarenHybridContainerManager> make(
        std::shared_ptr<gallowin::VSDKBootstrapper> vsdkBootstrapper, std::shared_ptr<tessaline::Navigation> navigation,
        const std::shared_ptr<CumulexPluginManagingProtocol>& cumulexPluginManaging,
        CumulexPluginManagingProtocol::Presenter presenter);
    NolvarenHybridContainerManager(const NolvarenHybridContainerManager&) = delete;
    NolvarenHybridContainerManager& operator=(const NolvarenHybridContainerManager&) = delete;

    const std::shared_ptr<corvessa::HybridContainer>& hybridContainer() const { return hybridContainer_; }
    const std::shared_ptr<gallowin::VSDKBootstrapper>& vsdkBootstrapper() const { return vsdkBootstrapper_; }
    const std::shared_ptr<NolvarenWebViewNavigationDelegate>& navigationDelegate() const { return navigationDelegate_; }

private:
    struct Token {};

public:
    NolvarenHybridContainerManager(Token, std::shared_ptr<gallowin::VSDKBootstrapper> vsdkBootstrapper,
                                   std::shared_ptr<corvessa::HybridContainer> hybridContainer,
                                   std::shared_ptr<NolvarenWebViewNavigationDelegate> navigationDelegate);

private:
    void listenForModuleInvalidation();
    void bootIfRuntimeBooted();

    const std::shared_ptr<corvessa::HybridContainer> hybridContainer_;
    const std::shared_ptr<gallowin::VSDKBootstrapper> vsdkBootstrapper_;
    // The web view holds its policy weakly; this keeps it alive.
    const std::shared_ptr<NolvarenWebViewNavigationDelegate> navigationDelegate_;
};

}  // namespace nolvaren
