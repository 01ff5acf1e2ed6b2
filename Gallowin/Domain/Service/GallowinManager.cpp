/*
 * Builds the runtime service manager for the current user and hands out the services of its
 * worker. makeOrError checks the user, instance URL and user key, then creates the record store,
 * session, boot manager and bootstrapper, stopping at the first step that fails. Service requests
 * go to the bootstrapper's worker environment and are answered at once with what it holds, except
 * for a missing draft queue, which starts a boot and waits for the worker to report ready. The
 * mutex guards the platform API pointer alone.
 */
#include "Gallowin/Domain/Service/GallowinManager.h"

#include "Corvessa/BootManager/BootstrapConfiguration.h"
#include "Corvessa/BootManager/BootstrapManager.h"
#include "Corvessa/Worker/WorkerEnvironment.h"
#include "Gallowin/Domain/FeatureFlagManagerExtension.h"
#include "Gallowin/Domain/Runtime/BootstrapManagerForwarder.h"
#include "Gallowin/Domain/Runtime/GallowinApp.h"
#include "Gallowin/Domain/Runtime/VSDKBootstrapper.h"
#include "Gallowin/Domain/Service/GallowinManagerErrors.h"
#include "Gallowin/Domain/Setup/VSDKLogger.h"
#include "Outside/Observability/VelmoraInstrumentation.h"
#include "Outside/QuorvaneSDK/QVKeyForUserAndScope.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Security/SecurityError.h"
#include "Tessaline/ServiceProvider.h"

#include <utility>

namespace gallowin {

namespace {

using platform::foundation::ErrorPtr;
using platform::foundation::GenericError;
using platform::foundation::makeError;

constexpr int kUserKeyScope = 2;
// 172800 = 2 * 24 * 3600, so two days.
constexpr std::int64_t kBinaryDataMaxAgeSeconds = 172800;
constexpr const char* kNotReadyText = "The runtime's worker did not report ready.";
constexpr const char* kNoDraftQueueText = "The runtime's worker has no draft queue.";
constexpr const char* kReleasedText = "The runtime service manager was released before the boot completed.";

void logFailure(const std::string& message) {
    VSDKLogger::log(message, outside::quorvanesdk::QVLogLevel::error, "");
}

// Logs `message` and gives it as the reason no manager was made.
GallowinManager::Made failed(const std::string& message) {
    logFailure(message);
    return GallowinManager::Made::failure(makeError(GenericError(message)));
}

// Why the record store did not open, as its opening threw it: a provider's error and the store's own keys
// error keep their type, so that a caller can tell a store without its keys from any other failure.
ErrorPtr storeFailure(const std::exception& error) {
    // The concrete type is copied into the result because the caught exception does not outlive
    // its handler, while the returned error must.
    if (const auto* provider = dynamic_cast<const GallowinManagerErrors*>(&error)) return makeError(*provider);
    if (const auto* keys = dynamic_cast<const platform::security::SecurityError*>(&error)) return makeError(*keys);
    // Anything else keeps just its message text, not its type.
    return makeError(GenericError(error.what()));
}

bool offlineImagesFlag(const std::shared_ptr<tessaline::PlatformAPI>& platformAPI) {
    // A missing platform, service provider or flag service gives false, so the boot goes ahead
    // without disabling offline images.
    if (!platformAPI || !platformAPI->serviceProvider()) return false;
    auto flags = platformAPI->serviceProvider()->service<venhallow::FeatureFlagManager>();
    return flags && disableOfflineImages(*flags);
}

dastrel::SQLiteStore::EncryptionOption encryption(GallowinManager::KeyProvider keyProvider,
                                                  GallowinManager::KeyProvider saltProvider) {
    using Option = dastrel::SQLiteStore::EncryptionOption;
    // An empty salt provider selects encryption with the key alone.
    if (saltProvider) return Option::keyAndSalt(std::move(keyProvider), std::move(saltProvider));
    return Option::key(std::move(keyProvider));
}

}  // namespace

corvessa::BootstrapConfiguration GallowinManager::bootConfiguration(const platform::foundation::URL& instanceURL,
                                                                    bool disableOfflineImages) {
    corvessa::VWRConfiguration runtime(instanceURL, corvessa::ServerAPIVersion::v58, GallowinApp::appName);
    // The flags are positional bools, so swapping two of them would still compile; keep the
    // argument names beside the values in step with the signature.
    return corvessa::BootstrapConfiguration::standard(std::move(runtime), /*useModuleBundling=*/true,
                                                      kBinaryDataMaxAgeSeconds, /*captureVelmoraLogs=*/true,
                                                      disableOfflineImages, /*disableBinaryCache=*/false,
                                                      /*disableImagePrefetch=*/false,
                                                      /*disableStaticResourceCache=*/false,
                                                      /*useStaticResourceProxy=*/false,
                                                      /*disableStaticResourcePrefetch=*/false);
}

std::shared_ptr<GallowinManager> GallowinManager::make(std::filesystem::path storageDirectory, KeyProvider keyProvider,
                                                       KeyProvider saltProvider,
                                                       std::shared_ptr<tessaline::PlatformAPI> platformAPI,
                                                       corvessa::BootstrapManagerParts parts) {
    auto made = makeOrError(std::move(storageDirectory), std::move(keyProvider), std::move(saltProvider),
                            std::move(platformAPI), std::move(parts));
    // The reason for a failure is dropped here, though makeOrError has logged it; a caller that
    // must react to it needs makeOrError itself.
    return made.isSuccess() ? std::move(made).value() : nullptr;
}

GallowinManager::Made GallowinManager::makeOrError(std::filesystem::path storageDirectory, KeyProvider keyProvider,
                                                   KeyProvider saltProvider,
                                                   std::shared_ptr<tessaline::PlatformAPI> platformAPI,
                                                   corvessa::BootstrapManagerParts parts) {
    auto user = outside::quorvanesdk::QVUserAccountManager::shared().currentUser();
    if (!user) return failed("[Gallowin] Current user is nil!");
    // The runtime runs the code it downloads from the instance, so only an https instance will do.
    auto instanceURL = user->credentials()->instanceUrl();
    // A missing URL and a scheme other than https end in the same message. The test comes before
    // any use of the URL by the app or the boot configuration.
    if (!instanceURL || instanceURL->scheme() != "https") {
        return failed("[Gallowin] Failed to initialize Bootman due to missing instance url");
    }
    // Needed later for the instrumentation session, but checked before the store is opened, so a
    // user without a key leaves no store behind.
    auto userKey = outside::quorvanesdk::QVKeyForUserAndScope(user, kUserKeyScope);
    if (!userKey) return failed("[Gallowin] Key for user failed");
    std::shared_ptr<dastrel::SQLiteStore> store;
    try {
        // The directory and both providers are moved into the store options and are spent after
        // this call, even when opening throws.
        store = dastrel::SQLiteStore::open(
            {std::move(storageDirectory), encryption(std::move(keyProvider), std::move(saltProvider))});
    } catch (const std::exception& error) {
        logFailure("[Gallowin] Unable to create SQLiteStore");
        logFailure(std::string("[Gallowin] The record store could not be opened: ") + error.what());
        // Does not go through failed, which would flatten the error to a GenericError;
        // storeFailure keeps the types a caller may need to tell apart.
        return Made::failure(storeFailure(error));
    } catch (...) {
        // An exception not derived from std::exception carries no text to report, so the general
        // message has to do.
        return failed("[Gallowin] Unable to create SQLiteStore");
    }
    auto session = outside::observability::VelmoraInstrumentation::session(*userKey);
    if (!session) return failed("[Gallowin] No instrumentation session exist");
    // One app instance is shared by the boot manager and the bootstrapper below.
    auto app = std::make_shared<GallowinApp>(*instanceURL);
    std::shared_ptr<corvessa::BootstrapManager> bootManager;
    try {
        // Construction reports failure by throwing, unlike the null results of the steps around
        // it, so it is turned into the same kind of failed result here.
        bootManager = corvessa::BootstrapManager::make(
            app, session, bootConfiguration(*instanceURL, offlineImagesFlag(platformAPI)), std::move(parts));
    } catch (const std::exception& error) {
        return failed(std::string("[Gallowin] Failed to initialize Bootman due to: ") + error.what());
    }
    // Receives the very app, session and boot manager made above; separate instances would split
    // the state between the boot and the services handed out after it.
    auto bootstrapper = VSDKBootstrapper::make(user, store, std::make_shared<BootstrapManagerForwarder>(bootManager),
                                               app, session, bootManager);
    if (!bootstrapper) return failed("[Gallowin] Unable to create Bootstrapper");
    // Ownership by a shared_ptr is required: requestDraftQueue uses weak_from_this, which would be
    // empty otherwise and make each boot end as if the manager had been released.
    return Made::success(std::make_shared<GallowinManager>(Token{}, std::move(platformAPI), std::move(bootstrapper)));
}

GallowinManager::GallowinManager(Token, std::shared_ptr<tessaline::PlatformAPI> platformAPI,
                                 std::shared_ptr<VSDKBootstrapper> bootstrapper)
    : platformAPI_(std::move(platformAPI)), bootstrapper_(std::move(bootstrapper)) {}

std::shared_ptr<tessaline::PlatformAPI> GallowinManager::platformAPI() const {
    std::lock_guard lock(mutex_);
    return platformAPI_;
}

void GallowinManager::setPlatformAPI(std::shared_ptr<tessaline::PlatformAPI> platformAPI) {
    std::lock_guard lock(mutex_);
    platformAPI_ = std::move(platformAPI);
}

// The argument is not stored. The platform API is the one given at construction or through
// setPlatformAPI.
void GallowinManager::configure(std::shared_ptr<tessaline::PlatformAPI>) {}

std::shared_ptr<corvessa::WorkerEnvironment> GallowinManager::workerEnvironment() const {
    // No null test is needed for the bootstrapper, because makeOrError builds no manager without
    // one.
    return bootstrapper_->workerEnvironment();
}

void GallowinManager::requestPrefetchService(Callback<corvessa::PrefetchService> callback) {
    callback(workerEnvironment()->prefetchService(), nullptr);
}

void GallowinManager::requestDataService(Callback<dastrel::DataServiceProtocol> callback) {
    // Runs the callback before returning, with a null error even when the worker has no data
    // service, so a receiver has to test the service itself, as DastrelDataProvider::invoke does.
    callback(workerEnvironment()->dataService(), nullptr);
}

void GallowinManager::requestDraftManager(Callback<dastrel::DraftManagerProtocol> callback) {
    callback(workerEnvironment()->draftManager(), nullptr);
}

void GallowinManager::requestDraftQueue(Callback<dastrel::DraftQueue> callback) {
    // A queue that already exists is handed over on the calling thread without a boot.
    if (auto queue = workerEnvironment()->draftQueue()) {
        callback(std::move(queue), nullptr);
        return;
    }
    // Held weakly so that a pending boot does not keep the manager alive.
    std::weak_ptr<GallowinManager> weakSelf = weak_from_this();
    bootstrapper_->bootstrap(true, bootstrapper_->vwrO11yContext(),
                             [weakSelf, callback = std::move(callback)](ErrorPtr error) {
                                 auto self = weakSelf.lock();
                                 if (!self) {
                                     // When the manager is gone, the boot's own error takes
                                     // precedence; the release text is used just when the boot
                                     // itself succeeded.
                                     callback(nullptr,
                                              error ? std::move(error) : makeError(GenericError(kReleasedText)));
                                     return;
                                 }
                                 if (error) {
                                     // After a failed boot the worker may still have a queue, so
                                     // the callback can receive a queue and an error together and
                                     // must not treat the two as exclusive.
                                     callback(self->workerEnvironment()->draftQueue(), std::move(error));
                                     return;
                                 }
                                 // A boot that ends without an error does not yet mean that the
                                 // worker is ready, so the queue is not read until the worker
                                 // reports. The manager is not needed from here on.
                                 answerWhenReady(self->workerEnvironment(), callback);
                             });
}

void GallowinManager::answerWhenReady(const std::shared_ptr<corvessa::WorkerEnvironment>& environment,
                                      Callback<dastrel::DraftQueue> callback) {
    // Ready report, time-out or a vanished environment: the first of them answers.
    auto answer = platform::dispatch::OnceCallback<void(bool)>(
                      [callback = std::move(callback), weakEnvironment = std::weak_ptr(environment)](bool ready) {
                          // Held weakly, since the timer below keeps this closure until it fires
                          // and would otherwise keep the environment alive that long.
                          auto environment = weakEnvironment.lock();
                          // On a time-out the queue is not looked up, even if the worker has one
                          // by then.
                          auto queue = ready && environment ? environment->draftQueue() : nullptr;
                          if (queue) {
                              callback(std::move(queue), nullptr);
                              return;
                          }
                          // The text follows the report, not the cause: a worker that reported
                          // ready but whose environment has since gone also gives
                          // kNoDraftQueueText.
                          callback(nullptr, makeError(GenericError(ready ? kNoDraftQueueText : kNotReadyText)));
                      },
                      platform::dispatch::RepeatPolicy::tolerate)
                      .share();
    // The timer is not cancelled once the worker reports. If ready comes first, answer(true)
    // delivers the queue and the later answer(false) is the tolerated repeat, which has no effect.
    platform::dispatch::DispatchQueue::global()->asyncAfter(kDraftQueueReadyTimeout, [answer] { answer(false); });
    // The second closure answers when the callback is dropped without being called, so a vanished
    // environment fails the request without waiting for the timer.
    environment->whenReady(
        platform::dispatch::OnceCallback<void()>([answer] { answer(true); }, [answer] { answer(false); }));
}

}  // namespace gallowin
