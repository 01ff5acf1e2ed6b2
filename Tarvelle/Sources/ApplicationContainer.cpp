/*
 * Builds the application for the current user and takes it apart again on reset. A start-up runs
 * from configureableApplication, which makes the application and its service manager, through
 * continueStartup, which adds the remaining services and starts the boot, to bootCompleted, which
 * answers the caller and queues wire for the plugins and the UI. The steps share one Startup
 * object, and its generation number lets a newer start-up retire an older one. The replaceable
 * pieces come from parts_. Reset clears stores, caches and the instrumentation session before it
 * removes plugins and services, and can then announce a user change.
 */
#include "Tarvelle/Sources/ApplicationContainer.h"

#include "Almsbury/AggregatorService/DestinationPrimerAggregatorService.h"
#include "Bastrove/Encryption/Z1CryptoUtils.h"
#include "Bastrove/User/PlatformUserAccountManager.h"
#include "Bastrove/Utilities/PathUtils.h"
#include "Gallowin/Domain/Runtime/VSDKBootstrapper.h"
#include "Gallowin/Domain/Service/DastrelDataProvider.h"
#include "Gallowin/Domain/Service/GallowinManager.h"
#include "Gallowin/Domain/Service/GallowinManagerErrors.h"
#include "Gallowin/Domain/Service/GallowinManaging.h"
#include "Hestrand/Classes/Services/Hestrand.h"
#include "Kestrimo/Service/UEMProvider.h"
#include "Lorrimel/Classes/FeedbackService.h"
#include "Orvessel/Classes/Orvessel.h"
#include "Tarvelle/Outside/Quenmarsh/Quenmarsh.h"
#include "Outside/Observability/ProviderInstrumentedSession.h"
#include "Outside/Observability/VelmoraInstrumentation.h"
#include "Outside/QuorvaneSDK/QVKeyForUserAndScope.h"
#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Outside/QuorvaneSDK/QVSDKAuthHelper.h"
#include "Outside/QuorvaneSDK/QVUserAccount.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Outside/TessalineImplementation/FileCacheProvider.h"
#include "Nolvaren/Classes/Domain/Nolvaren.h"
#include "Pellimore/Services/QuickActionService/QuickActionService.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Security/SecurityError.h"
#include "Quintarel/Classes/Plugin/QuintarelPlugin.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Skelmira/O11yCustomSchemaService.h"
#include "Skelmira/O11yNetworkClient.h"
#include "Tarvelle/Sources/AppFeedbackManager.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/ApplicationContainerError.h"
#include "Tarvelle/Sources/ApplicationPlatformAPIFactory.h"
#include "Tarvelle/Sources/CumulexPluginManaging.h"
#include "Tarvelle/Sources/DebugPlugin/DebugPlugin.h"
#include "Tarvelle/Sources/DraftControlPlugin/DraftControlPlugin.h"
#include "Tarvelle/Sources/Extensions/TextError.h"
#include "Tarvelle/Sources/HostFileCache.h"
#include "Tarvelle/Sources/KObjectsPlugin/KObjectsPlugin.h"
#include "Tarvelle/Sources/MyO11yChildContextProvider.h"
#include "Tarvelle/Sources/Protocols/ConfigurableApplication.h"
#include "Tarvelle/Sources/ShellApplication.h"
#include "Tarvelle/Sources/StoreKeysError.h"
#include "Tarvelle/Sources/TestHarnessFeedbackLogDelegate.h"
#include "Tarvelle/Sources/TestHarnessInstrumentationApp.h"
#include "Tarvelle/Sources/TransactionMap.h"
#include "Tarvelle/Sources/UserManager.h"
#include "Tarvelle/Sources/WendrithAppLauncherManager.h"
#include "Tarvelle/Sources/WendrithHostDelegate.h"
#include "Tessaline/PlatformAPI.h"
#include "Venhallow/FeatureFlagManager.h"

namespace tarvelle {

namespace {

using platform::foundation::ErrorPtr;
using tessaline::ServiceIdentifier;

// Registering and removing the instrumentation session must use the same scope: resetSteps derives
// the key again instead of keeping it, and another scope would ask for a different key.
constexpr int kSessionKeyScope = 2;
constexpr std::size_t kSaltBytes = 16;

// The provider's error for material that is not a key: a damaged key store's.
gallowin::GallowinManagerErrors notAKey() {
    return gallowin::GallowinManagerErrors(gallowin::GallowinManagerErrors::Code::FailedToGetEncryptionKey,
                                           platform::foundation::makeError(platform::security::SecurityError(
                                               platform::security::SecurityError::Code::invalidKeySize)));
}

// The key utility returns the key as Base64 text, and this returns the decoded bytes. Both
// failures throw the same error code and differ in the cause they carry: the utility's own error
// when it gave no key, or an invalid key size when its text does not decode.
platform::foundation::Data keyFromLabel(const std::string& label, platform::security::KeyCreation creation) {
    const auto text = bastrove::Z1CryptoUtils::keyFromLabel(label, creation);
    if (text.isFailure()) {
        throw gallowin::GallowinManagerErrors(gallowin::GallowinManagerErrors::Code::FailedToGetEncryptionKey,
                                              text.error());
    }
    const auto bytes = platform::foundation::base64Decoded(text.value());
    if (!bytes) throw notAKey();
    return *bytes;
}

// Returns a manager in every case, so the service can be registered whatever happens here. Without
// an appFlags.json in the main bundle it is left unconfigured and nothing is logged; when
// configuring throws, the error is logged and the manager is still returned.
std::shared_ptr<venhallow::FeatureFlagManager> configuredFeatureFlagManager(std::shared_ptr<tessaline::Cache> cache) {
    auto manager = std::make_shared<venhallow::FeatureFlagManager>();
    const auto path = platform::foundation::Bundle::main()->pathForResource("appFlags", "json");
    if (!path) return manager;
    try {
        manager->configureFlags(path->string(), {"DevMode", "Release"}, std::move(cache), nullptr);
    } catch (const std::exception& error) {
        AppLogger::log(std::string("Could not create feature flag manager: ") + error.what(), LogType::error,
                       ApplicationContainer::kLogType);
    }
    return manager;
}

}  // namespace

// What one start-up made, kept until its boot has answered.
struct ApplicationContainer::Startup {
    // The container's generation_ at the time this start-up began. Once the two differ, a newer
    // start-up has begun and this one must no longer touch the application.
    std::uint64_t generation = 0;
    std::function<void(StartupResult)> callback;
    std::shared_ptr<ConfigurableApplication> application;
    std::shared_ptr<ApplicationPlatformAPIFactory> factory;
    std::shared_ptr<MyO11yChildContextProvider> contextProvider;
    // Null until the store's manager has been made; continueStartup relies on it being set.
    std::shared_ptr<gallowin::GallowinManaging> serviceManager;
    std::shared_ptr<quintarel::QuintarelPrimer> primer;
};

ApplicationContainer& ApplicationContainer::shared() {
    // Never destroyed. What its application owns (the record store, the worker's script contexts, their
    // queues) cannot end in static destruction: the libraries they use end first (the store's encryption
    // frees its state in an exit handler registered at the first open, after this container was made),
    // and the worker pool has stopped by then. The process ends with them open, as a killed one does,
    // which the stores survive: what they committed is in their files.
    static auto* container = new ApplicationContainer(
        Parts::standard(), makeHostFileCache(outside::tessalineimplementation::FileCacheProvider::defaultFolder()));
    return *container;
}

ApplicationContainer::ApplicationContainer(Parts parts, std::shared_ptr<tessaline::Cache> cache)
    : parts_(std::move(parts)), cache_(std::move(cache)) {}

ApplicationContainer::~ApplicationContainer() = default;

std::shared_ptr<ConfigurableApplication> ApplicationContainer::wendrithApp() const { return wendrithApp_; }

std::optional<bastrove::Z1User> ApplicationContainer::currentUser() const { return currentUser_; }

// Handed to the service manager as a function, not as a value, so the key is fetched when that
// function is called. A failure leaves it as an exception.
std::string ApplicationContainer::storeKey(platform::security::KeyCreation creation) {
    return keyFromLabel("Gallowin", creation);
}

// The salt is the first 16 bytes of the decoded material: 32 bytes give bytes 0 to 15, exactly 16
// are used whole, and 15 throw the same error as a damaged key. The length check must stay ahead
// of substr, which would return a shorter salt without complaint.
std::string ApplicationContainer::storeSalt(platform::security::KeyCreation creation) {
    auto salt = keyFromLabel("VSDKSalt", creation);
    if (salt.size() < kSaltBytes) throw notAKey();
    return salt.substr(0, kSaltBytes);
}

// Runs the first half of a start-up. Failures found here are logged and answered through the
// callback before the method returns, while a boot that was started is answered from its
// completion. The application is stored in wendrithApp_ before the service manager exists, so a
// failure after that point leaves it there, where reset can reach it.
void ApplicationContainer::configureableApplication(std::function<void(StartupResult)> callback) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto startup = std::make_shared<Startup>();
    // Taking a new number retires earlier start-ups. If start-up 4 is still booting when 5 begins,
    // the completion of 4 finds a mismatch and neither calls its callback nor wires its
    // application.
    startup->generation = ++generation_;
    startup->callback = std::move(callback);
    // The message is logged in either case; the callback receives the given error when there is
    // one and otherwise a TextError with the same message. The capture by reference is sound
    // because the lambda is used only inside this method.
    const auto fail = [&](const std::string& message, ErrorPtr error = nullptr) {
        AppLogger::log(message, LogType::error, kLogType);
        startup->callback(StartupResult::failure(error ? std::move(error) : std::make_shared<TextError>(message)));
    };

    ConfigurableApplication::Services services{
        {almsbury::DestinationPrimerAggregatorService::serviceIdentifier(),
         std::make_shared<almsbury::DestinationPrimerAggregatorService>()},
        {kestrimo::UEMProvider::serviceIdentifier(), std::make_shared<kestrimo::UEMProvider>()},
        {ravensel::ViewProviderService::serviceIdentifier(), std::make_shared<ravensel::ViewProviderService>()},
        {pellimore::QuickActionService::serviceIdentifier(), std::make_shared<pellimore::QuickActionService>()},
        {lorrimel::FeedbackService::serviceIdentifier(),
         std::make_shared<lorrimel::FeedbackService>(std::make_shared<TestHarnessFeedbackLogDelegate>())}};

    auto accounts = std::make_shared<bastrove::PlatformUserAccountManager>(
        outside::quorvanesdk::QVUserAccountManager::shared());
    auto userManager = std::make_shared<UserManager>(accounts, *this);
    const auto user = accounts->z1CurrentUser();
    if (!user) return fail("Could not determine user. This should not occur.");
    // Kept because resetSteps needs this user's account to work out which instrumentation session
    // to remove.
    currentUser_ = user;
    // Nothing is returned: when instrumentation cannot be set up, that is logged and the start-up
    // goes on.
    registerInstrumentationSession(*user);

    auto feedbackManager = AppFeedbackManager::make();
    wendrith::ApplicationAPI applicationAPI{userManager, nullptr, std::make_shared<WendrithAppLauncherManager>(),
                                            feedbackManager};
    startup->contextProvider = std::make_shared<MyO11yChildContextProvider>(std::make_shared<TransactionMap>());
    auto factory = std::make_shared<ApplicationPlatformAPIFactory>(*user, cache_, startup->contextProvider);
    startup->factory = factory;
    auto hostDelegate = std::make_shared<WendrithHostDelegate>(*this);
    // Calling an empty std::function would throw, so a missing part is reported as an ordinary
    // failed start-up.
    if (!parts_.makeApplication) return fail("No application shell is available.");
    const auto application = parts_.makeApplication(factory, applicationAPI, hostDelegate);
    startup->application = application;
    application->addServices(services);
    // These three objects go into the application's construction, so they exist before it and can
    // be given the application only now.
    hostDelegate->wendrithApp = application;
    userManager->wendrithApp = application;
    feedbackManager->wendrithApp = application;
    wendrithApp_ = application;

    // This service is required: an exception here ends the start-up, unlike the icon and metadata
    // services in continueStartup, whose exceptions are swallowed.
    try {
        auto schema = std::make_shared<skelmira::O11yCustomSchemaService>(factory->generate("O11yCustomSchemaService", nullptr));
        application->addServices({{skelmira::O11yCustomSchemaService::serviceIdentifier(), schema}});
    } catch (const std::exception&) {
        return fail("Failed to create O11y Custom Schema ServiceManager. This should not happen.");
    }

    const auto directory = bastrove::PathUtils().vsdkDatabaseDirectoryForCurrentUser().value_or("");
    // The service provider is passed here, whereas the other generate calls pass null. It is taken
    // after the first services have been added to the application.
    const auto managerAPI = factory->generate("GallowinManager", application->getServiceProvider());
    auto made = parts_.makeServiceManager(directory, &ApplicationContainer::storeKey, &ApplicationContainer::storeSalt,
                                          managerAPI);
    // A result can be a success and still hold a null manager, so both are checked. The error is
    // read only from a failed result; a null manager is reported with the general message.
    if (made.isFailure() || !made.value()) {
        // A store that cannot have its keys fails as what it is: keys missing or damaged (no restart
        // helps), or a key store that cannot be used for now (its reason says why).
        const auto keys = made.isFailure() ? StoreKeysError::about(made.error()) : std::nullopt;
        return fail("Failed to create VSDK Service Manager. This should not happen.",
                    keys ? platform::foundation::makeError(*keys) : nullptr);
    }
    startup->serviceManager = std::move(made).value();
    // The name and version must match the lookup in resetSteps, which finds the manager through
    // them to clear its bootstrap data.
    application->addServices({{ServiceIdentifier("GallowinManager", 1), startup->serviceManager}});
    continueStartup(startup);
}

// Adds the services that do not decide whether the start-up succeeds, then starts the boot. The
// boot comes last because its completion leads to wire, where plugins are created that expect the
// services to be registered.
void ApplicationContainer::continueStartup(const std::shared_ptr<Startup>& startup) {
    const auto& application = startup->application;
    const auto& factory = startup->factory;
    application->addServices(
        {{venhallow::FeatureFlagManager::serviceIdentifier(), configuredFeatureFlagManager(cache_)}});
    try {
        // The service can be absent in two ways, a null result or an exception, and in both
        // nothing is registered under its identifier.
        if (auto icons = orvessel::Orvessel::make(factory->generate("Orvessel", nullptr), kCacheTimeout)) {
            application->addServices({{orvessel::Orvessel::serviceIdentifier(), icons}});
        }
    } catch (const std::exception&) {
        // The icon service is optional: the start-up goes on without it.
    }
    try {
        const auto api = factory->generate("Hestrand", nullptr);
        auto metadata = hestrand::Hestrand::create(
            *api, kCacheTimeout, "theme4",
            platform::dispatch::DispatchQueue::makeConcurrent(hestrand::Hestrand::Constants::queueLabel,
                                                              platform::dispatch::QualityOfService::userInitiated));
        application->addServices({{hestrand::Hestrand::serviceIdentifier(), metadata}});
    } catch (const std::exception&) {
        // The metadata service is optional: the start-up goes on without it.
    }
    startup->primer = quintarel::QuintarelPrimer::make();
    application->addServices({{quintarel::QuintarelPrimer::serviceIdentifier(), startup->primer}});
    if (auto dataProvider = std::make_shared<gallowin::DastrelDataProvider>(startup->contextProvider)) {
        application->addServices({{gallowin::DastrelDataProvider::serviceIdentifier(), dataProvider}});
        // The provider receives the service manager before the boot is started below.
        dataProvider->configureWithService(startup->serviceManager);
    }

    // The completion holds the Startup, which keeps the application, factory and primer alive
    // while the boot runs. It holds the container only as a plain pointer, so the container must
    // outlive the boot; the one from shared() is never destroyed.
    const auto booting = parts_.boot(*startup->serviceManager, [this, startup](ErrorPtr error) {
        bootCompleted(startup, std::move(error));
    });
    // False means that no boot was started. The standard part then drops the completion without
    // calling it, so the caller has to be answered here.
    if (!booting) {
        const std::string message = "VSDK Service Manager has no bootstrapper.";
        AppLogger::log(message, LogType::error, kLogType);
        startup->callback(StartupResult::failure(std::make_shared<TextError>(message)));
    }
}

// Ends the boot. An outdated start-up is dropped without an answer. An error reaches the callback
// as a failure that carries the application, so the receiver still has it. On success the callback
// gets the application before its plugins and UI are in place, because wire is only queued here.
void ApplicationContainer::bootCompleted(const std::shared_ptr<Startup>& startup, ErrorPtr error) {
    if (startup->generation != generation_) return;  // a newer start-up took over
    if (error) {
        AppLogger::log("Failed to bootstrap VSDK. This should not happen. " + error->description(), LogType::error,
                       kLogType);
        startup->callback(StartupResult::failure(ApplicationContainerError::failed(startup->application)));
        return;
    }
    AppLogger::log("VSDK BOOTSTRAP COMPLETE", LogType::info, kLogType);
    // When the boot completes on the main thread, the callback below returns before this block
    // runs, since the main queue takes up the next block only after the current one ends.
    platform::dispatch::DispatchQueue::main()->async([this, startup] {
        // Checked a second time because a newer start-up may begin between queuing this block and
        // running it.
        if (startup->generation == generation_) wire(startup);
    });
    startup->callback(StartupResult::success(startup->application));
}

// Finishes the application on the main thread: first the plugin types, then the ready-made runtime
// plugin if there is one, and the UI last, so that it is configured with the plugins already
// added.
void ApplicationContainer::wire(const std::shared_ptr<Startup>& startup) {
    const auto& application = startup->application;
    application->addPlugins(parts_.pluginTypes);
    const auto api = application->platformAPI("Nolvaren");
    if (auto runtime = makeRuntimePlugin(api, startup->contextProvider)) {
        application->addInitializedPlugins({wendrith::NamedPlugin{"Nolvaren", runtime}});
    }
    // Queued, not called, so the sync starts after wire has returned and the UI has been
    // configured. The block holds just the primer and does not keep the whole Startup alive.
    platform::dispatch::DispatchQueue::main()->async([primer = startup->primer] { primer->performSync(); });
    application->configureUI();
}

// Returns null when no plugin could be made, and wire then leaves it out. The reason in the log
// tells the cases apart: "no runtime plugin part" when the part is empty, "no plugin made" when it
// returned null, and the exception's text when it threw.
std::shared_ptr<tessaline::Plugin> ApplicationContainer::makeRuntimePlugin(
    const std::shared_ptr<tessaline::PlatformAPI>& api,
    const std::shared_ptr<skelmira::O11yChildContextProvider>& contextProvider) {
    // Every service the runtime plugin needs was registered before the boot, so a failure here is a
    // programming error: it is logged and the wiring goes on without runtime pages rather than ending
    // the process.
    std::string reason = "no runtime plugin part";
    try {
        if (parts_.makeRuntimePlugin) {
            if (auto runtime = parts_.makeRuntimePlugin(api, std::make_shared<CumulexPluginManaging>(), contextProvider)) {
                return runtime;
            }
            reason = "no plugin made";
        }
    } catch (const std::exception& error) {
        reason = error.what();
    }
    AppLogger::log("Failed to create the Nolvaren plugin. This should not happen. " + reason, LogType::error, kLogType);
    return nullptr;
}

// Registers an instrumentation session for the user's account, which needs an instance URL and a
// session key. Each missing piece is logged and ends the method, leaving the user without a
// session but the start-up intact.
void ApplicationContainer::registerInstrumentationSession(const bastrove::Z1User& user) {
    const auto& account = user.basekitUserAccount;
    // Account and credentials may each be null; either case gives an empty URL and so takes the
    // same exit as credentials without one.
    const auto instanceURL = account && account->credentials() ? account->credentials()->instanceUrl() : std::nullopt;
    if (!instanceURL) {
        AppLogger::log("Failed to initialize Skelmira due to missing instance url", LogType::error, kLogType);
        return;
    }
    const auto key = outside::quorvanesdk::QVKeyForUserAndScope(account, kSessionKeyScope);
    if (!key) {
        AppLogger::log("Failed to initialize Skelmira due to missing sessionKey", LogType::error, kLogType);
        return;
    }
    // The provider is made with an empty delegate and gets the network client through setDelegate,
    // before the session is registered. Its constructor takes the delegate as a weak pointer, so
    // the member o11yNetworkClient_ is what keeps the client alive after this method returns.
    auto provider = std::make_shared<TestHarnessInstrumentationApp>(*instanceURL, std::weak_ptr<skelmira::InstrumentationNetworkDelegate>());
    o11yNetworkClient_ = std::make_shared<skelmira::O11yNetworkClient>(
        account, outside::quorvanesdk::QVRestAPI::userAgentString(""));
    provider->setDelegate(o11yNetworkClient_);
    std::shared_ptr<outside::observability::ProviderInstrumentedSession> session;
    try {
        session = outside::observability::VelmoraInstrumentation::registerSession(*key, provider);
    } catch (const std::exception&) {
        AppLogger::log("Alert!!Failed to initialize O11y Instrumentation!!!", LogType::info, kLogType);
        return;
    }
    // Reached only after registration has succeeded, because the catch above returns.
    session->setUploadsEnabled(true);
    AppLogger::log("O11y InstrumentationSession Registered ProviderInstrumentedSession", LogType::info, kLogType);
}

// On the main thread the steps have finished when this returns; from any other thread they are
// queued and may still be pending. The completion, which may be empty, is queued after the steps
// in both cases, so it never runs inside the call to reset.
void ApplicationContainer::reset(bool shouldReload, std::function<void()> completion) {
    auto run = [this, shouldReload, completion = std::move(completion)] {
        resetSteps(shouldReload);
        if (completion) platform::dispatch::DispatchQueue::main()->async(completion);
    };
    if (platform::dispatch::MainQueue::isMainThread()) {
        run();
    } else {
        platform::dispatch::DispatchQueue::main()->async(std::move(run));
    }
}

// The order matters. The manager and the primer are looked up through the application, so their
// data must be cleared before removePluginsAndServices takes the services away. The reload comes
// last, so whoever answers it finds the old state already cleared. Without an application, the
// shared cache and the instrumentation session are still cleared.
void ApplicationContainer::resetSteps(bool shouldReload) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const auto& application = wendrithApp_;
    if (application) {
        // The cast gives null when nothing suitable is registered, for example after a start-up
        // that failed before its store was made; the step is then skipped.
        if (auto manager = std::dynamic_pointer_cast<gallowin::GallowinManaging>(
                application->getService(ServiceIdentifier("GallowinManager", 1)))) {
            parts_.clearBootstrapData(*manager);
        }
        if (auto primer = std::dynamic_pointer_cast<quintarel::QuintarelPrimer>(
                application->getService(quintarel::QuintarelPrimer::serviceIdentifier()))) {
            primer->clearInMemoryCaches();
        }
    }
    cache_->clear();
    if (currentUser_) {
        // Computes the key as registerInstrumentationSession did, from the same account and scope.
        // Without a key there is nothing to remove.
        if (const auto key = outside::quorvanesdk::QVKeyForUserAndScope(currentUser_->basekitUserAccount,
                                                                          kSessionKeyScope)) {
            outside::observability::VelmoraInstrumentation::removeSession(*key);
        }
    }
    if (application) {
        application->clearCaches();
        application->removePluginsAndServices();
    }
    if (shouldReload) reloadApplication();
}

// Builds nothing itself: it posts the SDK's user-switch notification, and the rebuild is left to
// whoever observes it.
void ApplicationContainer::reloadApplication() {
    AppLogger::log("Triggering user-change notification which will rebuild app and VSDK!", LogType::info, kLogType);
    platform::foundation::NotificationCenter::defaultCenter().post(outside::quorvanesdk::kQVNotificationUserDidSwitch);
}

// Supplies the real pieces as functions, so a container can be constructed with others in their
// place. A replacement must keep the same contracts, above all that boot returns false when it has
// not started anything.
ApplicationContainer::Parts ApplicationContainer::Parts::standard() {
    Parts parts;
    parts.makeApplication = [](std::shared_ptr<wendrith::WendrithPlatformAPIFactory> factory, wendrith::ApplicationAPI api,
                               std::shared_ptr<wendrith::AppHostDelegate> hostDelegate) {
        return std::make_shared<ShellApplication>(std::move(factory), std::move(api), std::move(hostDelegate));
    };
    // Repacks the result, because makeOrError returns its own type and the container works with
    // MadeServiceManager. The error is passed on unchanged, which lets the caller examine it for
    // key trouble.
    parts.makeServiceManager = [](std::filesystem::path directory, KeyProvider key, KeyProvider salt,
                                  std::shared_ptr<tessaline::PlatformAPI> api) -> MadeServiceManager {
        auto made = gallowin::GallowinManager::makeOrError(std::move(directory), std::move(key), std::move(salt),
                                                           std::move(api));
        if (made.isFailure()) return MadeServiceManager::failure(made.error());
        return MadeServiceManager::success(std::move(made).value());
    };
    parts.boot = [](gallowin::GallowinManaging& manager, std::function<void(ErrorPtr)> completion) {
        const auto bootstrapper = manager.bootstrapper();
        // Returns without calling the completion; continueStartup answers the caller on false, so
        // calling it here as well would answer twice.
        if (!bootstrapper) return false;
        bootstrapper->bootstrap(true, bootstrapper->vwrO11yContext(), std::move(completion));
        return true;
    };
    parts.clearBootstrapData = [](gallowin::GallowinManaging& manager) {
        if (const auto bootstrapper = manager.bootstrapper()) bootstrapper->bootstrapManager()->clearBootstrapData();
    };
    parts.makeRuntimePlugin = [](std::shared_ptr<tessaline::PlatformAPI> api,
                                 std::shared_ptr<nolvaren::CumulexPluginManagingProtocol> managing,
                                 std::shared_ptr<skelmira::O11yChildContextProvider> contexts)
        -> std::shared_ptr<tessaline::Plugin> {
        return std::make_shared<nolvaren::Nolvaren>(std::move(api), std::move(managing), contexts);
    };
    // The order of this list is the order in which wire passes the types to addPlugins.
    parts.pluginTypes = {
        tessaline::PluginType::of<outside::quenmarsh::Quenmarsh>(),
        tessaline::PluginType::of<quintarel::QuintarelPlugin>(),
        tessaline::PluginType::of<KObjectsPlugin>(),
    };
    // The developer tools follow the other plugin types; the clear-caches screen resets this container.
    parts.pluginTypes.push_back(tessaline::PluginType::of<DraftControlPlugin>());
    // This type is given by name and factory because its constructor takes a reset action besides
    // the platform API.
    parts.pluginTypes.emplace_back(DebugPlugin::name(), [](std::shared_ptr<tessaline::PlatformAPI> api) {
        // The container must be looked up inside the action, when it runs. This function is itself
        // called while shared() is constructing the container, and calling shared() again at that
        // point would re-enter its static initialization. Passing false clears everything without
        // posting the user-change notification.
        return std::make_shared<DebugPlugin>(std::move(api), [] { ApplicationContainer::shared().reset(false); });
    });
    return parts;
}

}  // namespace tarvelle
