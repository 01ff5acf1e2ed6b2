/*
 * Holds the shipped userstore.json against the way the record browsing code uses its soups. A
 * table gives, for each soup, the expected external id path and indexes, two versions of one
 * entry, and a field to read. Each row is checked twice: against the JSON declaration, then
 * against the real store by upserting both versions and querying the field. The store belongs to
 * the current user, so the fixture signs one in before the store is set up.
 */
#include "Outside/QuorvaneSDK/QVOAuthCredentials.h"
#include "Outside/QuorvaneSDK/QVUserAccount.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Outside/QuorvaneSDK/QVVaultlyn.h"
#include "Outside/QuorvaneSDK/VaultlynSDKManager.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/JSON.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace tarvelle {
namespace {

using outside::quorvanesdk::QVVaultlyn;
using platform::foundation::JSON;

// The store configuration shipped in the bundle, loaded for a signed-in user on a fresh data root.
class StoreConfigurationTest : public ::testing::Test {
protected:
    // The data root member exists before this body runs, so the SDK starts on the fresh directory.
    // Credentials without endpoints or a token are enough, as the test works only on the local
    // store.
    StoreConfigurationTest() {
        platform::foundation::Bundle::setMain(TARVELLE_BUNDLE_PATH);
        outside::quorvanesdk::VaultlynSDKManager::initializeSDK();
        outside::quorvanesdk::QVUserAccountManager::shared().setCurrentUser(
            std::make_shared<outside::quorvanesdk::QVUserAccount>(
                "005STORE", "00DORG",
                std::make_shared<outside::quorvanesdk::QVOAuthCredentials>(
                    outside::quorvanesdk::QVOAuthCredentials::Endpoints{}, std::nullopt)));
    }
    // The stores are removed while their user is still current, and the data root is deleted only
    // after this body.
    ~StoreConfigurationTest() override {
        QVVaultlyn::removeSharedStores();
        outside::quorvanesdk::QVUserAccountManager::shared().setCurrentUser(nullptr);
    }

    // Gives the declaration of one soup, or a null JSON when the soup is not listed; the caller's
    // is_object() check turns that into a failure. A declaration without a soupName throws from
    // at().
    static JSON soupConfiguration(const std::string& soup) {
        const auto configuration = JSON::parse(std::ifstream(std::string(TARVELLE_BUNDLE_PATH) + "/userstore.json"));
        for (const auto& entry : configuration.at("soups")) {
            if (entry.at("soupName") == soup) return entry;
        }
        return JSON();
    }

    testsupport::TemporaryDataRoot dataRoot{"StoreConfiguration."};
};

// The two versions must agree at externalIdPath, or the second upsert would add a row, and must
// differ at readPath, or the query could not tell them apart. The readPath is also one of the
// indexes in each case.
struct SoupCase {
    std::string soup;
    std::string externalIdPath;
    std::vector<std::string> indexes;
    JSON first;
    JSON replacement;
    std::string readPath;
};

// Each record browsing soup is declared with the external id path its callers upsert by; a second upsert
// of the same id replaces the entry, and the fields the screens read come back by smart query.
TEST_F(StoreConfigurationTest, TheRecordBrowsingSoupsUpsertByTheirExternalIdAndAnswerTheirReads) {
    const std::vector<SoupCase> cases = {
        {"KObjects", "name", {"name", "label"},
         JSON{{"name", "Account"}, {"label", "Account"}, {"labelPlural", "Accounts"}},
         JSON{{"name", "Account"}, {"label", "Customer"}, {"labelPlural", "Customers"}}, "label"},
        {"Records", "id", {"id", "type", "name"}, JSON{{"id", "001A"}, {"type", "Account"}, {"name", "Acme"}},
         JSON{{"id", "001A"}, {"type", "Account"}, {"name", "Acme Ltd"}}, "name"},
        {"QuickActions", "id", {"id", "objectType", "labelLower"},
         JSON{{"id", "Account.Hello"}, {"label", "Hello"}, {"name", "Account.Hello"}, {"objectType", "Account"},
              {"labelLower", "hello"}},
         JSON{{"id", "Account.Hello"}, {"label", "Hi"}, {"name", "Account.Hello"}, {"objectType", "Contact"},
              {"labelLower", "hi"}},
         "labelLower"},
    };
    // Creates the soups from the bundled configuration, so it has to succeed before the default
    // store is fetched.
    ASSERT_TRUE(outside::quorvanesdk::VaultlynSDKManager::sharedManager().setupUserStoreFromDefaultConfig());
    const auto store = QVVaultlyn::sharedStore(QVVaultlyn::kDefaultVaultlynName);
    ASSERT_NE(store, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.soup);
        const auto configuration = soupConfiguration(c.soup);
        ASSERT_TRUE(configuration.is_object());
        EXPECT_EQ(configuration.value("externalIdPath", ""), c.externalIdPath);
        std::vector<std::string> indexes;
        for (const auto& index : configuration.at("indexes")) indexes.push_back(index.at("path"));
        // The vectors are compared element by element, so the order of the declared indexes counts
        // as well as their names.
        EXPECT_EQ(indexes, c.indexes);
        EXPECT_NE(std::find(indexes.begin(), indexes.end(), c.externalIdPath), indexes.end());

        ASSERT_TRUE(store->soupExists(c.soup));
        store->upsertEntries({c.first}, c.soup, c.externalIdPath);
        store->upsertEntries({c.replacement}, c.soup, c.externalIdPath);
        const auto rows = store->query("select {" + c.soup + ":" + c.readPath + "} from {" + c.soup + "}", {});
        // For Records the query is "select {Records:name} from {Records}" and must give a single
        // row with "Acme Ltd". A second row would mean that the upsert inserted, and "Acme" that
        // the old entry stayed.
        EXPECT_EQ(rows, (QVVaultlyn::Rows{{c.replacement.at(c.readPath)}}));
    }
}

}  // namespace
}  // namespace tarvelle
