// The runtime service manager's assembly: what it refuses (each with its one error line and nothing
// made), how it keys the record store, and what it reads of the feature flags. Boots are shown end to end
// elsewhere; here nothing is downloaded.
#include "Corvessa/BootManager/BootstrapManager.h"
#include "Corvessa/Worker/WorkerEnvironment.h"
#include "Gallowin/Domain/Runtime/VSDKBootstrapper.h"
#include "Gallowin/Domain/Service/GallowinManager.h"
#include "Gallowin/Domain/Service/GallowinManagerErrors.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Outside/Observability/VelmoraInstrumentation.h"
#include "Outside/QuorvaneSDK/QVKeyForUserAndScope.h"
#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Security/SecurityError.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "Venhallow/FeatureFlagManager.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace gallowin {
namespace {

using outside::observability::VelmoraInstrumentation;
using outside::quorvanesdk::QVLogLevel;
using outside::quorvanesdk::QVOAuthCredentials;
using outside::quorvanesdk::QVSDKLogger;
using outside::quorvanesdk::QVUserAccount;
using outside::quorvanesdk::QVUserAccountManager;
using platform::foundation::Data;
using platform::foundation::URL;
using platform::security::SecurityError;

// Passing no instance leaves the endpoint unset, which is how a test gets a user who is signed in
// but has no server. An empty user id serves to make a user for whom no key can be formed.
std::shared_ptr<QVUserAccount> accountAt(std::optional<std::string> instance, std::string userId = "005A") {
    QVOAuthCredentials::Endpoints endpoints;
    if (instance) endpoints.instanceUrl = URL::fromString(*instance);
    return std::make_shared<QVUserAccount>(std::move(userId), "00DA",
                                           std::make_shared<QVOAuthCredentials>(endpoints, "token"));
}

// The returned provider ignores its creation argument and gives the same bytes on each call, so
// two calls with the same byte can open the same store.
GallowinManager::KeyProvider material(char byte, std::size_t size = 32) {
    return [byte, size](auto) { return Data(size, byte); };
}

// Salts are 16 bytes here, against 32 for keys.
GallowinManager::KeyProvider salt(char byte) {
    return material(byte, 16);
}

// The members are public because the table of cases below works on the fixture through a reference
// to this base type, and a derived test class may not reach protected members that way. The
// current user and the registered sessions outlive a test, so TearDown has to undo both.
class GallowinManagerTest : public ::testing::Test {
public:
    void SetUp() override {
        logs->clear();
        signIn(accountAt("https://org.example.test/"));
    }
    void TearDown() override {
        QVUserAccountManager::shared().setCurrentUser(nullptr);
        if (key) VelmoraInstrumentation::removeSession(*key);
    }

    // Makes `user` the SDK's current user with a session registered under its key.
    void signIn(std::shared_ptr<QVUserAccount> user) {
        QVUserAccountManager::shared().setCurrentUser(user);
        // The session is registered only if the user yields a key; the session is what the manager
        // looks for under that same key.
        key = outside::quorvanesdk::QVKeyForUserAndScope(user, 2);
        if (key) VelmoraInstrumentation::registerSession(*key, outside::observability::InMemoryInstrumentedSession::make());
    }

    // The defaults are enough for a manager to be made, so a test names only what it changes.
    // Every call uses the same folder, which means a second call meets the store that the first
    // one left behind.
    std::shared_ptr<GallowinManager> make(GallowinManager::KeyProvider keyProvider = material('\x01'),
                                          GallowinManager::KeyProvider saltProvider = nullptr,
                                          std::shared_ptr<tessaline::PlatformAPI> platformAPI = nullptr,
                                          corvessa::BootstrapManagerParts parts = {}) {
        return GallowinManager::make(databaseFolder, std::move(keyProvider), std::move(saltProvider),
                                     std::move(platformAPI), std::move(parts));
    }

    // Only error lines count, so info lines logged along the way do not disturb the comparisons.
    std::vector<QVSDKLogger::Entry> errorLines() const {
        std::vector<QVSDKLogger::Entry> lines;
        for (auto& entry : logs->entries()) {
            if (entry.level == QVLogLevel::error) lines.push_back(entry);
        }
        return lines;
    }

    testsupport::TemporaryDataRoot dataRoot{"GallowinManagerTest."};
    // Must stay declared after dataRoot, from which it is initialised. The folder is not created
    // here, so its existence later shows how far the assembly got.
    std::filesystem::path databaseFolder = dataRoot.path() / "records";
    std::shared_ptr<QVSDKLogger> logs = QVSDKLogger::shared("VSDKLogger");
    std::optional<std::string> key;
};

// Each missing piece has its one error line; a record store that does not open has a second, its reason
// (a damaged key store's, say), since the first says nothing of why.
TEST_F(GallowinManagerTest, EachMissingPieceGivesNoManagerAndItsErrorLine) {
    // The arrange step spoils one thing in an otherwise working setup. The expected lines are the
    // complete list of errors, and the flag tells whether the assembly reached the point of making
    // the store's folder.
    struct Case {
        std::string name;
        std::function<void(GallowinManagerTest&)> arrange;
        GallowinManager::KeyProvider keyProvider;
        std::vector<std::string> lines;
        bool databaseFolderMade;
    };
    // User, instance and user key are checked before anything touches the disk, so those rows
    // expect no folder. A failing key provider and an absent session come later and leave one. A
    // plain http instance is refused with the same line as no instance at all.
    const std::vector<Case> cases{
        {"no user", [](auto&) { QVUserAccountManager::shared().setCurrentUser(nullptr); }, material('\x01'),
         {"[Gallowin] Current user is nil!"}, false},
        {"no instance", [](auto& test) { test.signIn(accountAt(std::nullopt)); }, material('\x01'),
         {"[Gallowin] Failed to initialize Bootman due to missing instance url"}, false},
        {"plain http instance", [](auto& test) { test.signIn(accountAt("http://org.example.test/")); }, material('\x01'),
         {"[Gallowin] Failed to initialize Bootman due to missing instance url"}, false},
        {"no user key", [](auto& test) { test.signIn(accountAt("https://org.example.test/", "")); }, material('\x01'),
         {"[Gallowin] Key for user failed"}, false},
        {"key provider throws", [](auto&) {},
         [](auto) -> Data {
             // The second expected line is built from both layers of this error: the code's name
             // first, then the description of the wrapped cause.
             throw GallowinManagerErrors(
                 GallowinManagerErrors::Code::FailedToGetEncryptionKey,
                 platform::foundation::makeError(SecurityError(SecurityError::Code::keyStoreCorrupt)));
         },
         {"[Gallowin] Unable to create SQLiteStore",
          "[Gallowin] The record store could not be opened: FailedToGetEncryptionKey: The key store file is damaged "
          "and was left untouched."},
         true},
        {"no session", [](auto& test) { VelmoraInstrumentation::removeSession(*test.key); }, material('\x01'),
         {"[Gallowin] No instrumentation session exist"}, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The framework runs SetUp and TearDown once for the whole test, so each row calls them
        // itself to start with a cleared log and a valid user. Both therefore run more often than
        // usual and must tolerate being repeated.
        SetUp();
        testCase.arrange(*this);
        // A folder left by an earlier row would falsify the check below: the row with the throwing
        // provider leaves one behind, for example. Removing a folder that does not exist is not an
        // error.
        std::filesystem::remove_all(databaseFolder);

        EXPECT_EQ(make(testCase.keyProvider), nullptr);
        std::vector<QVSDKLogger::Entry> lines;
        for (const auto& line : testCase.lines) lines.push_back({QVLogLevel::error, line});
        EXPECT_EQ(errorLines(), lines);
        EXPECT_EQ(std::filesystem::exists(databaseFolder), testCase.databaseFolderMade);
        TearDown();
    }
}

TEST_F(GallowinManagerTest, ABootManagerThatCannotBeMadeIsLoggedWithItsError) {
    corvessa::BootstrapManagerParts parts;
    // Replaces just the step that makes the local server. Its exception must not leave make: the
    // caller gets a null manager, and the exception's text ends up in the log line.
    parts.makeLocalServer = [](const URL&, std::shared_ptr<corvessa::BinaryDataManager>)
        -> std::shared_ptr<corvessa::LocalResourceServer> {
        throw platform::foundation::GenericError("no server");
    };

    EXPECT_EQ(make(material('\x01'), nullptr, nullptr, std::move(parts)), nullptr);
    EXPECT_EQ(errorLines(),
              (std::vector<QVSDKLogger::Entry>{{QVLogLevel::error, "[Gallowin] Failed to initialize Bootman due to: no server"}}));
}

TEST_F(GallowinManagerTest, TheStoreIsKeyedByTheKeyAloneOrWithTheSalt) {
    // A store made with key and salt opens again only with both.
    ASSERT_NE(make(material('\x01'), salt('\x02')), nullptr);
    // The earlier manager is not kept, so this opens the existing store a second time instead of
    // sharing a live one.
    EXPECT_NE(make(material('\x01'), salt('\x02')), nullptr);
    // The right key without the salt must fail, which shows that the salt really takes part in the
    // keying and is not just accepted.
    EXPECT_EQ(make(material('\x01')), nullptr);

    // Without a fresh folder, the next make would meet the store sealed with key 01 and salt 02,
    // and key 03 would be refused.
    std::filesystem::remove_all(databaseFolder);
    ASSERT_NE(make(material('\x03')), nullptr);
    EXPECT_NE(make(material('\x03')), nullptr);
    // The reverse case: a salt added to a store made without one changes the keying, so even the
    // right key fails. The line after it has no salt but a wrong key.
    EXPECT_EQ(make(material('\x03'), salt('\x02')), nullptr);
    EXPECT_EQ(make(material('\x04')), nullptr);
}

// Key material is made only together with the store it seals: the providers may make it while the store's
// file holds nothing, never once it holds data. Material that does not open the store is a keys failure of
// its own, given to the caller as such; so is what a provider threw.
TEST_F(GallowinManagerTest, TheProvidersMayMakeMaterialOnlyForANewStoreAndKeysFailuresReachTheCaller) {
    using platform::security::KeyCreation;
    // Keeps the order of the questions as well as their arguments, so the check below also pins
    // that the key is asked for before the salt.
    std::vector<std::pair<std::string, KeyCreation>> asked;
    // Wraps a provider so that it notes the creation permission it was given before it answers.
    // The name and the provider are copied into the wrapper, because the wrapper outlives this
    // call; only the list is shared.
    const auto noting = [&](std::string name, GallowinManager::KeyProvider provider) -> GallowinManager::KeyProvider {
        return [&asked, name, provider](KeyCreation creation) {
            asked.emplace_back(name, creation);
            return provider(creation);
        };
    };
    // The two statements are the same on purpose. The first finds no store and may create
    // material; the second finds the data written by the first and may not, since new material
    // could not open it.
    ASSERT_NE(make(noting("key", material('\x01')), noting("salt", salt('\x02'))), nullptr);
    ASSERT_NE(make(noting("key", material('\x01')), noting("salt", salt('\x02'))), nullptr);
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, KeyCreation>>{{"key", KeyCreation::allowed},
                                                                        {"salt", KeyCreation::allowed},
                                                                        {"key", KeyCreation::notAllowed},
                                                                        {"salt", KeyCreation::notAllowed}}));

    // The key has the right size and the salt is the correct one, so the only reason left for the
    // failure is that the key does not match.
    const auto another = GallowinManager::makeOrError(databaseFolder, material('\x03'), salt('\x02'));
    ASSERT_TRUE(another.isFailure());
    // The cast looks at the outermost error, so this also checks that the mismatch is handed over
    // directly and not wrapped in another error type.
    const auto* mismatch = dynamic_cast<const SecurityError*>(another.error().get());
    ASSERT_NE(mismatch, nullptr) << another.error()->description();
    EXPECT_EQ(mismatch->code(), SecurityError::Code::keyMismatch);

    // Here the failure comes from the provider itself. It must arrive as the thrown type with its
    // cause intact, so that a caller can tell a lost key store from a key that does not match.
    const auto missing = GallowinManager::makeOrError(databaseFolder, [](auto) -> Data {
        const SecurityError missingKey(SecurityError::Code::keyStoreMissing);
        throw GallowinManagerErrors(GallowinManagerErrors::Code::FailedToGetEncryptionKey,
                                    platform::foundation::makeError(missingKey));
    });
    ASSERT_TRUE(missing.isFailure());
    const auto* provider = dynamic_cast<const GallowinManagerErrors*>(missing.error().get());
    ASSERT_NE(provider, nullptr) << missing.error()->description();
    EXPECT_EQ(provider->cause()->description(), SecurityError(SecurityError::Code::keyStoreMissing).description());

    // A failure that has nothing to do with keys is returned with the same text that make logs,
    // prefix included.
    QVUserAccountManager::shared().setCurrentUser(nullptr);
    const auto noUser = GallowinManager::makeOrError(databaseFolder, material('\x01'));
    ASSERT_TRUE(noUser.isFailure());
    EXPECT_EQ(noUser.error()->description(), "[Gallowin] Current user is nil!");
}

TEST_F(GallowinManagerTest, TheOfflineImagesFlagIsReadOnceFromTheRegistrysFlagManager) {
    auto registry = std::make_shared<testsupport::ServiceRegistry>();
    // Only the user and the registry are filled in. The registry is still empty, so the platform
    // API exists but offers no flag manager.
    auto platformAPI = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", std::nullopt), "u", "U", std::nullopt, std::nullopt), nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, registry);
    auto disabledInWebView = [](const std::shared_ptr<GallowinManager>& manager) {
        return manager->bootstrapper()->containerManager()->configuration().disableOfflineImagesInWebView;
    };

    // Both ways of having no flag, no platform API at all and an API without a flag manager, leave
    // offline images enabled.
    EXPECT_FALSE(disabledInWebView(make()));
    EXPECT_FALSE(disabledInWebView(make(material('\x01'), nullptr, platformAPI)));

    auto flags = std::make_shared<venhallow::FeatureFlagManager>();
    flags->setFlags({venhallow::FeatureFlag("disableOfflineImages", "runtime", {}, true, std::nullopt, std::nullopt)});
    registry->add(venhallow::FeatureFlagManager::serviceIdentifier(), flags);
    // A new manager is made after the flag is registered, because the value is looked up while a
    // manager is assembled and then sits in its container configuration.
    auto manager = make(material('\x01'), nullptr, platformAPI);
    EXPECT_TRUE(disabledInWebView(manager));
    EXPECT_EQ(manager->platformAPI(), platformAPI);

    // Registration hands over another platform API; the manager keeps its own.
    manager->configure(nullptr);
    EXPECT_EQ(manager->platformAPI(), platformAPI);
}

TEST_F(GallowinManagerTest, WorkerServicesAreHandedOutAtOnceBeforeAnyBoot) {
    auto manager = make();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(GallowinManager::serviceIdentifier(), tessaline::ServiceIdentifier("GallowinManager", 1));
    // The environment is taken first so that each service handed out below can be compared by
    // pointer with the environment's own object.
    const auto environment = manager->bootstrapper()->workerEnvironment();

    // A plain counter captured by reference is enough only because the completions run before each
    // request returns. An answer given later would leave the count at the end below three.
    int answered = 0;
    manager->requestDataService([&](auto service, auto error) {
        EXPECT_EQ(service, environment->dataService());
        // Checked in addition to the equality above, which would also hold if both sides were
        // null.
        EXPECT_NE(service, nullptr);
        EXPECT_EQ(error, nullptr);
        ++answered;
    });
    manager->requestDraftManager([&](auto service, auto error) {
        EXPECT_EQ(service, environment->draftManager());
        EXPECT_NE(service, nullptr);
        EXPECT_EQ(error, nullptr);
        ++answered;
    });
    manager->requestPrefetchService([&](auto service, auto error) {
        EXPECT_EQ(service, environment->prefetchService());
        EXPECT_NE(service, nullptr);
        EXPECT_EQ(error, nullptr);
        ++answered;
    });
    EXPECT_EQ(answered, 3);
}

}  // namespace
}  // namespace gallowin
