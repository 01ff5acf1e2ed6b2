/*
 * Drives the application container through start-up, boot and reset with test doubles for its
 * parts, and checks what it registers, reports, logs and tears down. A start-up makes an
 * application, registers services and asks for a boot; the fixture keeps the boot's completion, so
 * a test decides when and how the boot answers. The wiring of plugins after a successful boot
 * waits on the main queue until the test drains it, which lets tests look at the state in between.
 * Journals of calls record the order of events. Two tests swap in the real service manager to
 * check how a start-up treats lost or unwritable keys.
 */
#include "Gallowin/Domain/Service/GallowinManaging.h"
#include "Nolvaren/Classes/Domain/NolvarenError.h"
#include "Outside/Observability/VelmoraInstrumentation.h"
#include "Outside/QuorvaneSDK/QVKeyForUserAndScope.h"
#include "Outside/QuorvaneSDK/QVSDKAuthHelper.h"
#include "Outside/QuorvaneSDK/QVUserAccount.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Outside/TessalineImplementation/PluginLogger.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/FileReplacement.h"
#include "Platform/Foundation/Tests/FileCallsDoubles.h"
#include "Platform/Security/KeyStore.h"
#include "Platform/Security/PrivateFile.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/ApplicationContainer.h"
#include "Tarvelle/Sources/ApplicationContainerError.h"
#include "Tarvelle/Sources/Extensions/TextError.h"
#include "Tarvelle/Sources/StoreKeysError.h"
#include "Tarvelle/Tests/HostTestApplication.h"
#include "Tarvelle/Tests/HostTestParts.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <thread>

namespace tarvelle {
namespace {

using platform::foundation::ErrorPtr;
using StartupResult = ApplicationContainer::StartupResult;
using testing::IdleServiceManager;
using testing::RuntimePlugin;

class ApplicationContainerTest : public ::testing::Test {
protected:
    // Sets the process-wide state a start-up reads: the main bundle, the emptied logger and a
    // signed-in user whose credentials hold an instance address. Tests that need another user or
    // bundle replace these after construction.
    ApplicationContainerTest() {
        platform::foundation::Bundle::setMain(TARVELLE_BUNDLE_PATH);
        AppLogger::logger()->clear();
        cache->seed("flags", "saved");
        auto credentials = std::make_shared<outside::quorvanesdk::QVOAuthCredentials>(
            outside::quorvanesdk::QVOAuthCredentials::Endpoints{
                platform::foundation::URL::fromString("https://org.example.test/"), std::nullopt, std::nullopt,
                "vx.example.test", std::nullopt, std::nullopt},
            "token");
        account = std::make_shared<outside::quorvanesdk::QVUserAccount>(
            "005A", "00DA", credentials,
            outside::quorvanesdk::QVIdentityData{std::nullopt, "ada@example.test", "Ada Lovelace", "Ada"});
        outside::quorvanesdk::QVUserAccountManager::shared().setCurrentUser(account);
        posted = platform::foundation::NotificationCenter::defaultCenter().addObserver(
            outside::quorvanesdk::kQVNotificationUserDidSwitch, [this](const auto&) { journal.push_back("posted"); });
    }
    // The observer and the queued blocks hold a pointer to this fixture, so the observer is
    // removed and the queue drained while the members still exist. The registries are emptied
    // last, because drained work may still use the applications.
    ~ApplicationContainerTest() override {
        platform::foundation::NotificationCenter::defaultCenter().removeObserver(posted);
        outside::quorvanesdk::QVUserAccountManager::shared().setCurrentUser(nullptr);
        platform::dispatch::MainQueue::drain();
        for (const auto& app : apps) app->registry->removeAll();
    }

    // The doubles capture the fixture and read its switches when they are called, so a test may
    // change makesManager or hasBootstrapper after asking for the parts.
    ApplicationContainer::Parts parts() {
        ApplicationContainer::Parts parts;
        // Each start-up that gets this far adds an application here, so apps[0] belongs to the
        // first and apps.back() to the latest.
        parts.makeApplication = [this](auto factory, auto, auto) {
            apps.push_back(std::make_shared<testing::HostTestApplication>(factory));
            return apps.back();
        };
        parts.makeServiceManager =
            [this](auto, auto, auto,
                   std::shared_ptr<tessaline::PlatformAPI> api) -> ApplicationContainer::MadeServiceManager {
            if (!makesManager) {
                return ApplicationContainer::MadeServiceManager::failure(
                    platform::foundation::makeError(platform::foundation::GenericError("no manager")));
            }
            auto manager = std::make_shared<IdleServiceManager>();
            manager->api = std::move(api);
            return ApplicationContainer::MadeServiceManager::success(manager);
        };
        // Returning false stands for a manager without a bootstrapper. Otherwise the completion is
        // stored uncalled, and the start-up stays pending until a test calls it with null for
        // success or with an error.
        parts.boot = [this](gallowin::GallowinManaging&, std::function<void(ErrorPtr)> completion) {
            if (!hasBootstrapper) return false;
            boots.push_back(std::move(completion));
            return true;
        };
        parts.clearBootstrapData = [this](gallowin::GallowinManaging&) { journal.push_back("clearBootstrapData"); };
        parts.makeRuntimePlugin = [this](std::shared_ptr<tessaline::PlatformAPI>, auto bridgePlugins, auto contexts) {
            journal.push_back("runtime plugin");
            EXPECT_NE(bridgePlugins, nullptr);
            EXPECT_NE(contexts, nullptr);
            return std::make_shared<RuntimePlugin>();
        };
        parts.pluginTypes = {tessaline::PluginType("Quenmarsh", nullptr), tessaline::PluginType("QuintarelPlugin", nullptr)};
        return parts;
    }

    // Starts up and records the outcome in `results`.
    void startUp(ApplicationContainer& container) {
        // The journal gets up to three marks: the completion itself, how many plugins the
        // application had at that moment, and a block the caller queues from inside the
        // completion. The last one shows whether the container's own queued work ran ahead of the
        // caller's.
        container.configureableApplication([this](StartupResult result) {
            results.push_back(std::move(result));
            journal.push_back("completion");
            if (!apps.empty()) journal.push_back("plugins seen: " + std::to_string(apps.back()->plugins.size()));
            platform::dispatch::DispatchQueue::main()->async([this] { journal.push_back("queued by caller"); });
        });
    }

    // The key under which the observability session of the fixture's account is looked up; it
    // follows account, not whichever user is current.
    std::string sessionKey() const { return *outside::quorvanesdk::QVKeyForUserAndScope(account, 2); }

    testsupport::TemporaryDataRoot root{"ApplicationContainer."};
    std::shared_ptr<testsupport::InMemoryCache> cache = std::make_shared<testsupport::InMemoryCache>();
    std::shared_ptr<outside::quorvanesdk::QVUserAccount> account;
    std::vector<std::shared_ptr<testing::HostTestApplication>> apps;
    // One completion per boot asked for, in the order of the start-ups. Answering a boot does not
    // remove its entry.
    std::vector<std::function<void(ErrorPtr)>> boots;
    std::vector<StartupResult> results;
    std::vector<std::string> journal;
    platform::foundation::NotificationCenter::Token posted = 0;
    bool makesManager = true;
    bool hasBootstrapper = true;
};

// Gives the text of a TextError and empty text for an error of another type, so comparing with an
// expected message also checks the type.
std::string failureMessage(const StartupResult& result) {
    const auto* text = dynamic_cast<const TextError*>(result.error().get());
    return text ? text->message() : "";
}

TEST_F(ApplicationContainerTest, WithoutASignedInUserFailsAtOnceAndMakesNothing) {
    // Undoes the sign-in the constructor made; the missing user is found before an application is
    // made, so apps stays empty.
    outside::quorvanesdk::QVUserAccountManager::shared().setCurrentUser(nullptr);
    ApplicationContainer container(parts(), cache);
    startUp(container);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(failureMessage(results[0]), "Could not determine user. This should not occur.");
    EXPECT_EQ(results[0].error()->description(), TextError::kGenericDescription);
    EXPECT_TRUE(apps.empty());
    EXPECT_EQ(container.wendrithApp(), nullptr);
    EXPECT_EQ(AppLogger::logger()->entries().at(0).message,
              "[Tarvelle/ApplicationContainer] Could not determine user. This should not occur.");
}

TEST_F(ApplicationContainerTest, RegistersTheFirstFiveTogetherThenEachServiceInOrder) {
    ApplicationContainer container(parts(), cache);
    startUp(container);
    ASSERT_EQ(apps.size(), 1u);
    const auto& calls = apps[0]->calls;
    ASSERT_GE(calls.size(), 9u);
    // The first five registrations are compared sorted, since their order among themselves is left
    // open. From the sixth call on the order counts.
    std::vector<std::string> firstFive(calls.begin(), calls.begin() + 5);
    std::sort(firstFive.begin(), firstFive.end());
    EXPECT_EQ(firstFive, (std::vector<std::string>{"addServices DestinationPrimerAggregatorService",
                                                   "addServices FeedbackService", "addServices QuickActionService",
                                                   "addServices RVLViewProviderService", "addServices UEMProviderService"}));
    std::vector<std::string> later(calls.begin() + 5, calls.end());
    // Orvessel and Hestrand must not fail the comparison wherever they fall or if they are absent,
    // so they are taken out before the order is checked.
    later.erase(std::remove_if(later.begin(), later.end(),
                               [](const auto& call) { return call == "addServices Orvessel" || call == "addServices Hestrand"; }),
                later.end());
    EXPECT_EQ(later, (std::vector<std::string>{"addServices O11yCustomSchemaService", "addServices GallowinManager",
                                               "addServices FeatureFlagManager", "addServices QuintarelPrimer",
                                               "addServices DataProvider"}));
    // The number is part of a service's identity: the flag manager answers under 0 and not under
    // 1, while the GallowinManager below is found under 1.
    EXPECT_NE(apps[0]->getService({"FeatureFlagManager", 0}), nullptr);
    EXPECT_EQ(apps[0]->getService({"FeatureFlagManager", 1}), nullptr);
    EXPECT_EQ(container.wendrithApp(), apps[0]);
    EXPECT_NE(outside::observability::VelmoraInstrumentation::session(sessionKey()), nullptr);

    // Only the service manager's own platform API carries the registry; it is named after the service.
    const auto manager = std::dynamic_pointer_cast<IdleServiceManager>(apps[0]->getService({"GallowinManager", 1}));
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->api->serviceProvider(), apps[0]->registry);
    EXPECT_EQ(std::dynamic_pointer_cast<outside::tessalineimplementation::PluginLogger>(manager->api->logger())->pluginName(),
              "GallowinManager");
}

TEST_F(ApplicationContainerTest, FeatureFlagManagerIsRegisteredWhateverTheFlagsDocument) {
    // Without a document nothing is logged. Broken JSON, and valid JSON whose entry holds just a
    // name, are both logged as failures; the flag manager is still registered in all three cases.
    const struct {
        std::optional<std::string> flags;
        bool logged;
    } cases[] = {{std::nullopt, false}, {"{not json", true}, {R"([{"name": "MobileBuilder"}])", true}};
    int n = 0;
    for (const auto& c : cases) {
        // A folder of its own per case (bundle0, bundle1, bundle2) keeps one case's appFlags.json
        // from being read by the next.
        const auto folder = root.path() / ("bundle" + std::to_string(n++));
        std::filesystem::create_directories(folder);
        if (c.flags) std::ofstream(folder / "appFlags.json") << *c.flags;
        platform::foundation::Bundle::setMain(folder);
        AppLogger::logger()->clear();
        ApplicationContainer container(parts(), cache);
        startUp(container);
        EXPECT_NE(apps.back()->getService({"FeatureFlagManager", 0}), nullptr);
        const auto entries = AppLogger::logger()->entries();
        const bool logged = std::any_of(entries.begin(), entries.end(), [](const auto& entry) {
            return entry.message.starts_with("[Tarvelle/ApplicationContainer] Could not create feature flag manager: ");
        });
        EXPECT_EQ(logged, c.logged) << c.flags.value_or("no document");
    }
}

TEST_F(ApplicationContainerTest, FailuresBeforeTheBootReportTheirTextAndLogIt) {
    const struct {
        bool makesManager, hasBootstrapper;
        std::string message;
    } cases[] = {
        {false, true, "Failed to create VSDK Service Manager. This should not happen."},
        {true, false, "VSDK Service Manager has no bootstrapper."},
    };
    // The container is made anew for each case, but results and the log belong to the fixture or
    // the process and have to be emptied by hand, or the second case would see the first one's
    // failure.
    for (const auto& c : cases) {
        makesManager = c.makesManager;
        hasBootstrapper = c.hasBootstrapper;
        results.clear();
        AppLogger::logger()->clear();
        ApplicationContainer container(parts(), cache);
        startUp(container);
        ASSERT_EQ(results.size(), 1u) << c.message;
        EXPECT_EQ(failureMessage(results[0]), c.message);
        const auto entries = AppLogger::logger()->entries();
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const auto& entry) {
            return entry.message == "[Tarvelle/ApplicationContainer] " + c.message;
        })) << c.message;
        EXPECT_TRUE(boots.empty());
    }
}

using Files = std::map<std::filesystem::path, std::string>;

// Every file under `folder` and its bytes, but the logs (a start that fails says why in them).
Files filesUnder(const std::filesystem::path& folder) {
    // Paths map to whole contents, read as binary so that no byte is translated. Just regular
    // files count, so an empty folder that appears or vanishes does not show.
    Files files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().parent_path().filename() == "Logs") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// The files made, changed or removed from `before` to `after`, each named with what happened.
std::vector<std::string> changesBetween(const Files& before, const Files& after) {
    // With before {a: 1, b: 2} and after {a: 3, c: 4} the result is changed a, made c, removed b.
    // Contents are compared and not times, so a file rewritten with the same bytes does not count
    // as a change.
    std::vector<std::string> changes;
    for (const auto& [file, bytes] : after) {
        const auto was = before.find(file);
        if (was == before.end()) changes.push_back("made " + file.string());
        if (was != before.end() && was->second != bytes) changes.push_back("changed " + file.string());
    }
    for (const auto& [file, bytes] : before) {
        if (!after.contains(file)) changes.push_back("removed " + file.string());
    }
    return changes;
}

// A start-up over the real record store and key providers (the boot still a double), on a data root that
// one start made warm and that the keys then failed: each time the store exists while its key is not the
// key store's (lost with its item, lost with the whole key store, or replaced by another root's), the
// start ends with the keys failure, and nothing under the data root is written. Putting the key store back
// starts again: nothing was lost.
TEST_F(ApplicationContainerTest, AWarmRootWhoseStoreHasNotItsKeysIsRefusedAndLeftByteForByte) {
    // Called on the spot: the inner root becomes the data root for the length of the lambda, fresh
    // keys are made in it, and the bytes of its key store outlive it as a string. The result is a
    // well-formed key store whose keys belong to other data.
    const auto otherRootsKeyStore = [] {
        testsupport::TemporaryDataRoot other("ApplicationContainer.other.");
        ApplicationContainer::storeKey(platform::security::KeyCreation::allowed);
        ApplicationContainer::storeSalt(platform::security::KeyCreation::allowed);
        std::ifstream in(platform::security::KeyStore::standardPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // The damages run later, once a start has made the store, so standardPath is asked for when
    // each one is called and then points into the root of that pass.
    const std::vector<std::pair<std::string, std::function<void()>>> damages{
        {"the store's key and salt lost",
         [] {
             auto& keys = platform::security::KeyStore::standard();
             keys.removeItem("com.quorvane.sdk.keygenerator", "Gallowin");
             keys.removeItem("com.quorvane.sdk.keygenerator", "VSDKSalt");
         }},
        {"the key store lost",
         [] { std::filesystem::remove_all(platform::security::KeyStore::standardPath().parent_path()); }},
        {"another root's key store",
         [&] {
             platform::security::writePrivateFileAtomically(platform::security::KeyStore::standardPath(),
                                                            otherRootsKeyStore);
         }},
    };
    auto realStore = parts();
    realStore.makeServiceManager = ApplicationContainer::Parts::standard().makeServiceManager;
    // Returns whether the start got as far as asking for one boot. Both lists are emptied first,
    // so the answer and results speak of this start alone.
    const auto start = [&] {
        results.clear();
        boots.clear();
        ApplicationContainer container(realStore, cache);
        startUp(container);
        // What the start made goes (the record store closes) before the files are looked at.
        const bool started = boots.size() == 1;
        // The answer has been taken from boots above, so the list can go. Registries are emptied
        // before apps is cleared because they are reached through it.
        boots.clear();
        for (const auto& app : apps) app->registry->removeAll();
        apps.clear();
        return started;
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        testsupport::TemporaryDataRoot dataRoot("ApplicationContainer.warm.");
        ASSERT_TRUE(start()) << "a first start makes the store and its keys";
        const auto keyStore = filesUnder(dataRoot.path()).at(platform::security::KeyStore::standardPath());
        damage();
        // The picture is taken after the damage, so the later comparison shows what the refused
        // start wrote and not the damage itself.
        const auto damaged = filesUnder(dataRoot.path());

        ASSERT_FALSE(start());
        ASSERT_EQ(results.size(), 1u);
        ASSERT_TRUE(results[0].isFailure());
        const auto* keys = dynamic_cast<const StoreKeysError*>(results[0].error().get());
        ASSERT_NE(keys, nullptr) << results[0].error()->description();
        EXPECT_EQ(keys->kind(), StoreKeysError::Kind::missingOrDamaged);
        EXPECT_EQ(keys->description(), "The keys that protect this device's data are missing or damaged.");
        EXPECT_EQ(changesBetween(damaged, filesUnder(dataRoot.path())), std::vector<std::string>{})
            << "nothing under the data root is written";

        // The key store alone is restored. That the next start then reaches its boot shows the
        // record store was left usable with its old keys.
        platform::security::writePrivateFileAtomically(platform::security::KeyStore::standardPath(), keyStore);
        EXPECT_TRUE(start()) << "the key store put back, the app starts whole";
    }
}

// A key store that cannot be written on a first start (a full disk) is no keys failure: the start says
// the system's reason, and a start once there is room works.
TEST_F(ApplicationContainerTest, AKeyStoreThatCannotBeWrittenFailsWithTheSystemsReason) {
    auto realStore = parts();
    realStore.makeServiceManager = ApplicationContainer::Parts::standard().makeServiceManager;
    {
        // Declared before the container, so the failing file calls stay in force until the
        // container is gone, and end with this block before the second start.
        platform::foundation::testing::FullDiskFileCalls fullDisk(0, "KeyStore.json");
        platform::foundation::ScopedFileCalls scope(fullDisk);
        ApplicationContainer container(realStore, cache);
        startUp(container);
        // Makes sure the failure came from the simulated disk: at least one call was refused.
        EXPECT_GT(fullDisk.refused(), 0);
    }
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].isFailure());
    const auto* keys = dynamic_cast<const StoreKeysError*>(results[0].error().get());
    ASSERT_NE(keys, nullptr) << results[0].error()->description();
    EXPECT_EQ(keys->kind(), StoreKeysError::Kind::unavailable);
    EXPECT_EQ(keys->description(), "The key store file could not be read or written (No space left on device).");

    results.clear();
    ApplicationContainer container(realStore, cache);
    startUp(container);
    // Empty results mean the start is waiting for its boot. The single stored completion also
    // shows that the failed start did not reach a boot of its own.
    EXPECT_TRUE(results.empty()) << "booting";
    EXPECT_EQ(boots.size(), 1u);
}

TEST_F(ApplicationContainerTest, SessionlessUserCannotMakeTheSchemaService) {
    // This account lacks the first endpoint that the fixture's account has, and that is what the
    // log entry below names as the missing instance url.
    outside::quorvanesdk::QVUserAccountManager::shared().setCurrentUser(std::make_shared<outside::quorvanesdk::QVUserAccount>(
        "005B", "00DA",
        std::make_shared<outside::quorvanesdk::QVOAuthCredentials>(
            outside::quorvanesdk::QVOAuthCredentials::Endpoints{std::nullopt, std::nullopt, std::nullopt,
                                                                "vx.example.test", std::nullopt, std::nullopt},
            "token"),
        outside::quorvanesdk::QVIdentityData{std::nullopt, "bo@example.test", "Bo", std::nullopt}));
    ApplicationContainer container(parts(), cache);
    startUp(container);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(failureMessage(results[0]), "Failed to create O11y Custom Schema ServiceManager. This should not happen.");
    EXPECT_EQ(AppLogger::logger()->entries().at(0).message,
              "[Tarvelle/ApplicationContainer] Failed to initialize Skelmira due to missing instance url");
}

TEST_F(ApplicationContainerTest, SuccessfulBootCompletesBeforeTheWiringWhichRunsBeforeTheCallersWork) {
    ApplicationContainer container(parts(), cache);
    startUp(container);
    ASSERT_EQ(boots.size(), 1u);
    EXPECT_TRUE(results.empty());
    apps[0]->calls.clear();
    boots[0](nullptr);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].isSuccess());
    EXPECT_EQ(results[0].value(), apps[0]);
    EXPECT_EQ(journal, (std::vector<std::string>{"completion", "plugins seen: 0"}));
    platform::dispatch::MainQueue::drain();
    EXPECT_EQ(apps[0]->calls, (std::vector<std::string>{"addPlugins Quenmarsh QuintarelPlugin", "platformAPI Nolvaren",
                                                        "addInitializedPlugins Nolvaren", "configureUI"}));
    // The caller's block was queued from inside the completion and still runs last, so the
    // container must have its wiring on the main queue before it calls the completion.
    EXPECT_EQ(journal, (std::vector<std::string>{"completion", "plugins seen: 0", "runtime plugin", "queued by caller"}));
}

TEST_F(ApplicationContainerTest, RuntimePluginThatCannotBeMadeIsLoggedAndTheTabsAreStillBuilt) {
    using MakeRuntimePlugin = decltype(ApplicationContainer::Parts::makeRuntimePlugin);
    // The part can fail in three ways: by throwing, by returning null, or by being an empty
    // function. Each has its own reason at the end of the log line.
    const struct {
        MakeRuntimePlugin make;
        std::string reason;
    } cases[] = {
        {[](auto, auto, auto) -> std::shared_ptr<tessaline::Plugin> { throw nolvaren::NolvarenError(nolvaren::NolvarenError::Kind::missingRequiredApi); },
         "missingRequiredApi"},
        {[](auto, auto, auto) { return std::shared_ptr<tessaline::Plugin>(); }, "no plugin made"},
        {nullptr, "no runtime plugin part"},
    };
    for (const auto& c : cases) {
        auto withFailingPlugin = parts();
        withFailingPlugin.makeRuntimePlugin = c.make;
        AppLogger::logger()->clear();
        ApplicationContainer container(withFailingPlugin, cache);
        startUp(container);
        apps.back()->calls.clear();
        boots.back()(nullptr);
        platform::dispatch::MainQueue::drain();
        // Compared with a successful boot, just addInitializedPlugins is gone; configureUI still
        // runs.
        EXPECT_EQ(apps.back()->calls, (std::vector<std::string>{"addPlugins Quenmarsh QuintarelPlugin",
                                                                "platformAPI Nolvaren", "configureUI"}))
            << c.reason;
        const auto entries = AppLogger::logger()->entries();
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const auto& entry) {
            return entry.message ==
                   "[Tarvelle/ApplicationContainer] Failed to create the Nolvaren plugin. This should not happen. " +
                       c.reason;
        })) << c.reason;
    }
}

TEST_F(ApplicationContainerTest, BootFailureCarriesTheApplicationAndAddsNoPlugin) {
    ApplicationContainer container(parts(), cache);
    startUp(container);
    apps[0]->calls.clear();
    boots.at(0)(std::make_shared<platform::foundation::GenericError>("no manifest"));
    ASSERT_EQ(results.size(), 1u);
    // The error carries the application, so whoever receives the failure still has it at hand, and
    // it is the same one the container keeps.
    const auto* failed = dynamic_cast<const ApplicationContainerError*>(results[0].error().get());
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->wendrithApp, container.wendrithApp());
    platform::dispatch::MainQueue::drain();
    EXPECT_TRUE(apps[0]->calls.empty());
    EXPECT_EQ(AppLogger::logger()->entries().back().message,
              "[Tarvelle/ApplicationContainer] Failed to bootstrap VSDK. This should not happen. no manifest");
}

TEST_F(ApplicationContainerTest, ANewerStartUpSupersedesARunningOne) {
    ApplicationContainer container(parts(), cache);
    startUp(container);
    startUp(container);
    ASSERT_EQ(boots.size(), 2u);
    // The newer boot answers first and is accepted. The older answer then finds its start-up
    // replaced and changes nothing: one result, and configureUI ran on apps[1] but not on apps[0].
    boots[1](nullptr);
    boots[0](nullptr);  // the older boot answers last: dropped
    platform::dispatch::MainQueue::drain();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].value(), apps[1]);
    EXPECT_EQ(container.wendrithApp(), apps[1]);
    EXPECT_EQ(std::count(apps[0]->calls.begin(), apps[0]->calls.end(), "configureUI"), 0);
    EXPECT_EQ(std::count(apps[1]->calls.begin(), apps[1]->calls.end(), "configureUI"), 1);
}

TEST_F(ApplicationContainerTest, ResetTearsDownInOrderAndPostsOnlyWhenReloading) {
    for (const bool reload : {false, true}) {
        ApplicationContainer container(parts(), cache);
        startUp(container);
        const auto app = apps.back();
        journal.clear();
        app->calls.clear();
        // Seeded again because the first pass has emptied the cache; without it the check in the
        // second pass would prove nothing.
        cache->seed("flags", "saved");
        ASSERT_NE(outside::observability::VelmoraInstrumentation::session(sessionKey()), nullptr);
        container.reset(reload, [this] { journal.push_back("reset done"); });
        // These checks come before the queue is drained: on the main thread a reset clears the
        // cache, ends the session and strips the application before it returns.
        EXPECT_EQ(cache->load("flags"), std::nullopt);
        EXPECT_EQ(outside::observability::VelmoraInstrumentation::session(sessionKey()), nullptr);
        EXPECT_EQ(app->calls, (std::vector<std::string>{"clearCaches", "removePluginsAndServices"}));
        platform::dispatch::MainQueue::drain();
        // The user-switch notification falls between the bootstrap clearing and the caller's
        // completion, and appears just for a reload.
        const std::vector<std::string> expected =
            reload ? std::vector<std::string>{"clearBootstrapData", "posted", "reset done"}
                   : std::vector<std::string>{"clearBootstrapData", "reset done"};
        EXPECT_EQ(journal, expected);
        EXPECT_EQ(container.wendrithApp(), app);  // the next start-up replaces it
    }
}

TEST_F(ApplicationContainerTest, ResetWithoutApplicationOnlyClearsTheCache) {
    ApplicationContainer container(parts(), cache);
    container.reset(false);
    platform::dispatch::MainQueue::drain();
    // With no start-up there is no manager to clear bootstrap data for, so the journal stays
    // empty.
    EXPECT_EQ(cache->load("flags"), std::nullopt);
    EXPECT_TRUE(journal.empty());
}

TEST_F(ApplicationContainerTest, ResetFromAnotherThreadRunsItsStepsOnTheMainQueue) {
    ApplicationContainer container(parts(), cache);
    startUp(container);
    apps[0]->calls.clear();
    // Joining first means reset has returned; the unchanged application and cache then show that
    // its steps are waiting for the main queue, which this thread drains below.
    std::thread([&] { container.reset(true, [this] { journal.push_back("reset done"); }); }).join();
    EXPECT_TRUE(apps[0]->calls.empty());
    EXPECT_EQ(cache->load("flags").has_value(), true);
    platform::dispatch::MainQueue::drain();
    EXPECT_EQ(apps[0]->calls, (std::vector<std::string>{"clearCaches", "removePluginsAndServices"}));
    EXPECT_EQ(journal, (std::vector<std::string>{"clearBootstrapData", "posted", "reset done"}));
}

}  // namespace
}  // namespace tarvelle
