// The host's composition root. For the signed-in user a start-up creates and registers every registry
// service of the shared libraries, the host adapters and the app shell's application object, boots the
// web runtime and, once it has booted, adds the plugins, wires the runtime plugin, starts the first
// offline sync and builds the tab bar. A reset tears the application down and may trigger a rebuild.
//
// Start-ups are serialised: a newer start-up supersedes a running one, whose boot completion (and so its
// wiring and its caller's completion) is dropped. A service manager without a bootstrapper fails the
// start-up with a logged text error; one that cannot be made because the record store cannot have its keys
// (missing or damaged keys, or a key store that cannot be read or written) fails it with a StoreKeysError
// of that kind. A runtime plugin that cannot be made is logged as an error; the wiring goes on without it.
//
// The reset's steps that touch the application run on the main queue (at once when called there); its
// completion runs on the main queue after them. The primer's in-memory clearing is not waited for.
//
// What the start-up makes of other deliverables comes through Parts, so that tests can put doubles in
// place of the shell, the runtime boot and the runtime plugin; shared() uses the real ones.
//
// Thread safety: start-ups on the main thread; reset from any thread.
#pragma once

#include "Bastrove/User/Z1User.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Security/KeyCreation.h"
#include "Tarvelle/Export.h"
#include "Tarvelle/Sources/Protocols/ApplicationResetting.h"
#include "Tessaline/PluginType.h"
#include "Wendrith/Classes/ApplicationAPI.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace gallowin {
class GallowinManaging;
}
namespace nolvaren {
class CumulexPluginManagingProtocol;
}
namespace skelmira {
class O11yChildContextProvider;
class O11yNetworkClient;
}  // namespace skelmira
namespace tessaline {
class Cache;
class Plugin;
class PlatformAPI;
}  // namespace tessaline
namespace wendrith {
class AppHostDelegate;
class WendrithPlatformAPIFactory;
}  // namespace wendrith

namespace tarvelle {

class ConfigurableApplication;

class TARVELLE_EXPORT ApplicationContainer : public ApplicationResetting {
public:
    static constexpr const char* kLogType = "Tarvelle/ApplicationContainer";
    static constexpr double kCacheTimeout = 604800;

    using StartupResult = platform::foundation::Result<std::shared_ptr<ConfigurableApplication>>;
    // The record store's key or salt, made when there is none only as its argument allows.
    using KeyProvider = std::function<std::string(platform::security::KeyCreation)>;
    using MadeServiceManager = platform::foundation::Result<std::shared_ptr<gallowin::GallowinManaging>>;

    // The pieces a start-up makes of other deliverables.
    struct Parts {
        // The app shell's application object.
        std::function<std::shared_ptr<ConfigurableApplication>(std::shared_ptr<wendrith::WendrithPlatformAPIFactory>,
                                                               wendrith::ApplicationAPI,
                                                               std::shared_ptr<wendrith::AppHostDelegate>)>
            makeApplication;
        // The runtime service manager over the record store in the folder, keyed by the providers, or why it
        // cannot be made (what GallowinManager::makeOrError answers).
        std::function<MadeServiceManager(std::filesystem::path, KeyProvider, KeyProvider,
                                         std::shared_ptr<tessaline::PlatformAPI>)>
            makeServiceManager;
        // Boots the manager's runtime from the cache if available; the completion gets the boot's error or
        // null. Returns false, calling nothing, when the manager has no bootstrapper.
        std::function<bool(gallowin::GallowinManaging&, std::function<void(platform::foundation::ErrorPtr)>)> boot;
        // Clears the runtime data the manager's boot manager downloaded (nothing without a bootstrapper).
        std::function<void(gallowin::GallowinManaging&)> clearBootstrapData;
        // The runtime plugin, with the host's bridge plugins and context provider; null when none can be made.
        std::function<std::shared_ptr<tessaline::Plugin>(std::shared_ptr<tessaline::PlatformAPI>,
                                                         std::shared_ptr<nolvaren::CumulexPluginManagingProtocol>,
                                                         std::shared_ptr<skelmira::O11yChildContextProvider>)>
            makeRuntimePlugin;
        // The native plugin types, in order.
        std::vector<tessaline::PluginType> pluginTypes;

        // The real pieces, as far as they are built.
        static Parts standard();
    };

    // The one container of the process, over Parts::standard() and the default file cache; never
    // destroyed, so that the application it holds does not end in static destruction.
    static ApplicationContainer& shared();

    // A container over `parts` whose file cache is `cache`.
    ApplicationContainer(Parts parts, std::shared_ptr<tessaline::Cache> cache);
    ~ApplicationContainer() override;
    ApplicationContainer(const ApplicationContainer&) = delete;
    ApplicationContainer& operator=(const ApplicationContainer&) = delete;

    // Builds and boots the application for the signed-in user. `callback` is called once with the
    // application or the error; not at all when a newer start-up supersedes this one.
    // REQUIRES: main thread.
    void configureableApplication(std::function<void(StartupResult)> callback);

    void reset(bool shouldReload, std::function<void()> completion = {}) override;
    // Logs the rebuild and posts the user-did-switch notification.
    void reloadApplication() override;

    // The key and salt of the record store, read from the key store's labels "Gallowin" and "VSDKSalt", and
    // made when there is none only as `creation` allows. Both throw gallowin::GallowinManagerErrors with the
    // key store's SecurityError as its cause when the label has no key or it is not one.
    static std::string storeKey(platform::security::KeyCreation creation);
    static std::string storeSalt(platform::security::KeyCreation creation);

    std::shared_ptr<ConfigurableApplication> wendrithApp() const;
    std::optional<bastrove::Z1User> currentUser() const;
    const std::shared_ptr<tessaline::Cache>& cache() const { return cache_; }

private:
    struct Startup;

    void registerInstrumentationSession(const bastrove::Z1User& user);
    void continueStartup(const std::shared_ptr<Startup>& startup);
    void bootCompleted(const std::shared_ptr<Startup>& startup, platform::foundation::ErrorPtr error);
    void wire(const std::shared_ptr<Startup>& startup);
    // The runtime plugin from the Parts, or null after logging why none could be made.
    std::shared_ptr<tessaline::Plugin> makeRuntimePlugin(
        const std::shared_ptr<tessaline::PlatformAPI>& api,
        const std::shared_ptr<skelmira::O11yChildContextProvider>& contextProvider);
    void resetSteps(bool shouldReload);

    const Parts parts_;
    const std::shared_ptr<tessaline::Cache> cache_;
    std::shared_ptr<ConfigurableApplication> wendrithApp_;
    std::shared_ptr<skelmira::O11yNetworkClient> o11yNetworkClient_;
    std::optional<bastrove::Z1User> currentUser_;
    // The latest start-up; read by boot completions, which may arrive on any thread.
    std::atomic<std::uint64_t> generation_{0};
};

}  // namespace tarvelle
