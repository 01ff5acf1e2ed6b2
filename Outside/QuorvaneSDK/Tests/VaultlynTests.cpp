/*
 * Checks the document store against real encrypted files in a temporary folder: how soups are set
 * up, written, queried and removed, and how each user gets a separate file. The fixture writes a
 * soup configuration, makes its folder the main bundle, starts the SDK and signs a user in, in
 * that order, and store() then opens that user's default store. Queries name soups and paths in
 * braces, as in {KObjects:name}, and take values only through placeholders. Most failures are
 * checked by the kind of VaultlynError thrown, through errorKind().
 */
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Outside/QuorvaneSDK/QVVaultlyn.h"
#include "Outside/QuorvaneSDK/VaultlynError.h"
#include "Outside/QuorvaneSDK/VaultlynSDKManager.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Security/KeyStore.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>

namespace outside::quorvanesdk {
namespace {

using platform::foundation::JSON;
using namespace std::chrono_literals;

// An account with no endpoints and no access token is enough here, because the store needs a
// signed-in user but no server.
std::shared_ptr<QVUserAccount> user(std::string userId) {
    return std::make_shared<QVUserAccount>(
        std::move(userId), "00DORG",
        std::make_shared<QVOAuthCredentials>(QVOAuthCredentials::Endpoints{}, std::nullopt));
}

// Runs the call and gives the kind of the error it throws. A call that throws nothing fails the
// test here, so the kind returned after that only satisfies the signature. Exceptions of other
// types pass through.
VaultlynError::Kind errorKind(const std::function<void()>& call) {
    try {
        call();
    } catch (const VaultlynError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no VaultlynError";
    return VaultlynError::Kind::database;
}

// Each test starts with Ada signed in, an empty data folder and two configured soups: KObjects,
// indexed by name, and Records, indexed by id and type. Stores, user and bundle are process-wide,
// so TearDown puts them back.
class VaultlynTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(root.path() / "userstore.json") << R"({"soups": [
            {"soupName": "KObjects", "indexes": [{"path": "name", "type": "string"}]},
            {"soupName": "Records", "indexes": [{"path": "id", "type": "string"}, {"path": "type", "type": "string"}]}]})";
        previousBundle = platform::foundation::Bundle::main()->bundlePath();
        platform::foundation::Bundle::setMain(root.path());
        VaultlynSDKManager::initializeSDK();
        QVUserAccountManager::shared().setCurrentUser(ada);
    }
    void TearDown() override {
        QVVaultlyn::removeSharedStores();
        QVUserAccountManager::shared().setCurrentUser(nullptr);
        platform::foundation::Bundle::setMain(previousBundle);
    }

    // Sets up and returns the current user's store. Calling it again under the same user gives the
    // same object, so tests can use it as a plain accessor.
    std::shared_ptr<QVVaultlyn> store() {
        EXPECT_TRUE(VaultlynSDKManager::sharedManager().setupUserStoreFromDefaultConfig());
        return QVVaultlyn::sharedStore(QVVaultlyn::kDefaultVaultlynName);
    }

    testsupport::TemporaryDataRoot root{"vaultlyn"};
    std::filesystem::path previousBundle;
    std::shared_ptr<QVUserAccount> ada = user("005ADA");
};

TEST_F(VaultlynTest, SoupsComeFromTheConfigurationAndSetUpTwiceKeepsEntries) {
    auto kobjects = store();
    ASSERT_TRUE(kobjects);
    EXPECT_TRUE(kobjects->soupExists("KObjects"));
    EXPECT_TRUE(kobjects->soupExists("Records"));
    EXPECT_FALSE(kobjects->soupExists("QuickActions"));
    kobjects->upsertEntries({JSON{{"name", "Account"}, {"label", "Account"}}}, "KObjects", "name");

    // A second setup neither replaces the open store nor empties it.
    EXPECT_EQ(store(), kobjects);
    // Drops the open stores but not their files, so the next call has to open the file again and
    // the row can only come from disk.
    QVVaultlyn::removeSharedStores();
    const auto reopened = store();
    EXPECT_EQ(reopened->query("select {KObjects:name} from {KObjects}", {}), (QVVaultlyn::Rows{{"Account"}}));

    std::ifstream file(reopened->file(), std::ios::binary);
    // An unencrypted SQLite file starts with these 15 readable characters, so a different header
    // shows that the content is not stored in the open.
    std::string header(15, '\0');
    file.read(header.data(), 15);
    EXPECT_NE(header, "SQLite format 3");
}

TEST_F(VaultlynTest, ValuesAreBoundSoQuotesMatchAndInjectionFindsNothing) {
    auto kobjects = store();
    kobjects->upsertEntries(
        {JSON{{"name", "O'Brien__c"}, {"label", "Irish"}}, JSON{{"name", "Case"}, {"label", "Cases"}}}, "KObjects",
        "name");
    const auto byName = "select {KObjects:label} from {KObjects} where {KObjects:name} = ?";
    EXPECT_EQ(kobjects->query(byName, {"O'Brien__c"}), (QVVaultlyn::Rows{{"Irish"}}));
    // Put into the SQL text, this value would make the condition true for each row; bound, it is
    // just a name that no entry has.
    EXPECT_TRUE(kobjects->query(byName, {"x' OR '1'='1"}).empty());
    EXPECT_EQ(kobjects->query("select count(*) from {KObjects}", {}), (QVVaultlyn::Rows{{2}}));
    // The query has one placeholder: giving no value is refused, and so is an array, which has no
    // single SQL value to bind.
    EXPECT_EQ(errorKind([&] { kobjects->query(byName, {}); }), VaultlynError::Kind::invalidArgument);
    EXPECT_EQ(errorKind([&] { kobjects->query(byName, {JSON::array()}); }), VaultlynError::Kind::invalidArgument);
}

TEST_F(VaultlynTest, RowsHoldTheSelectedValuesInOrder) {
    auto kobjects = store();
    kobjects->upsertEntries({JSON{{"name", "B"}, {"count", 2}, {"layoutable", true}},
                             JSON{{"name", "A"}, {"count", 1.5}, {"label", "Alpha"}}},
                            "KObjects", "name");
    // Values come in the order of the select list and keep their JSON types. B has no label, which
    // reads as null instead of shortening the row or failing.
    const auto rows = kobjects->query(
        "select {KObjects:name}, {KObjects:label}, {KObjects:count} from {KObjects} order by {KObjects:name}", {});
    EXPECT_EQ(rows, (QVVaultlyn::Rows{{"A", "Alpha", 1.5}, {"B", nullptr, 2}}));
}

// The third argument names the path whose value identifies an entry. An entry lacking that path
// matches nothing and is added each time, so two rounds leave one 001A and two entries without an
// id.
TEST_F(VaultlynTest, UpsertReplacesTheEntryWithTheSameExternalId) {
    auto records = store();
    records->upsertEntries({JSON{{"id", "001A"}, {"name", "Old"}}, JSON{{"name", "No id"}}}, "Records", "id");
    records->upsertEntries({JSON{{"id", "001A"}, {"name", "New"}}, JSON{{"name", "No id"}}}, "Records", "id");
    // In order of entry id the replaced 001A still comes first, so replacing it did not move it
    // behind the entry added after it.
    EXPECT_EQ(records->query("select {Records:id}, {Records:name} from {Records} order by {Records:_soupEntryId}", {}),
              (QVVaultlyn::Rows{{"001A", "New"}, {nullptr, "No id"}, {nullptr, "No id"}}));
    // An entry must be a JSON object, and the soup must already exist: writing to an unknown name
    // does not create it.
    EXPECT_EQ(errorKind([&] { records->upsertEntries({JSON::array()}, "Records", "id"); }),
              VaultlynError::Kind::invalidEntry);
    EXPECT_EQ(errorKind([&] {
                  records->upsertEntries({JSON{{"id", "1"}}}, "Nope", "id");
              }),
              VaultlynError::Kind::unknownSoup);
}

TEST_F(VaultlynTest, RemovalBySpecTakesEveryMatchBeyondOnePage) {
    auto records = store();
    std::vector<JSON> entries;
    // Sixty matches against a page size of 50: removing a single page would leave 10 of type T
    // behind. The three U entries show that nothing else is taken.
    for (int index = 0; index < 60; ++index)
        entries.push_back(JSON{{"id", "T" + std::to_string(index)}, {"type", "T"}});
    for (int index = 0; index < 3; ++index) entries.push_back(JSON{{"id", "U" + std::to_string(index)}, {"type", "U"}});
    records->upsertEntries(entries, "Records", "id");

    records->removeEntriesByQuery(QVQuerySpec::exactMatch("type", "T", "id", QVQuerySpec::Order::ascending, 50),
                                  "Records");
    EXPECT_EQ(records->query("select {Records:type}, count(*) from {Records} group by {Records:type}", {}),
              (QVVaultlyn::Rows{{"U", 3}}));
    // The path of a spec becomes part of the query and cannot be bound like a value, so one that
    // holds quotes or SQL has to be refused.
    EXPECT_EQ(errorKind([&] {
                  records->removeEntriesByQuery(
                      QVQuerySpec::exactMatch("type') or 1=1 --", "T", "id", QVQuerySpec::Order::ascending, 50),
                      "Records");
              }),
              VaultlynError::Kind::invalidQuery);
}

TEST_F(VaultlynTest, BadQueriesAreRefused) {
    auto kobjects = store();
    // In order: a soup that does not exist, a brace left open, a quote inside a path, and a column
    // the database itself does not know. The last passes the brace handling and still has to come
    // back as invalidQuery.
    const std::pair<const char*, VaultlynError::Kind> cases[] = {
        {"select {Missing:name} from {Missing}", VaultlynError::Kind::unknownSoup},
        {"select {KObjects:name from {KObjects}", VaultlynError::Kind::invalidQuery},
        {"select {KObjects:na'me} from {KObjects}", VaultlynError::Kind::invalidQuery},
        {"select nonsense from {KObjects}", VaultlynError::Kind::invalidQuery},
    };
    for (const auto& [sql, kind] : cases) EXPECT_EQ(errorKind([&] { kobjects->query(sql, {}); }), kind) << sql;
}

// Queries may read but not change the data, the schema, the settings or the set of attached
// databases. The refusal has its own kind, readOnlyQuery, apart from badly formed SQL.
TEST_F(VaultlynTest, SmartQueriesOnlyRead) {
    auto kobjects = store();
    kobjects->upsertEntries({JSON{{"name", "Account"}, {"label", "Secret"}}}, "KObjects", "name");
    const auto plain = root.path() / "plain.db";
    const std::string attach = "ATTACH DATABASE '" + plain.string() + "' AS plain KEY ''";
    // A look at the first word would not be enough for this list: one statement starts with WITH
    // and then deletes, and the last is a SELECT whose function copies the database.
    const std::string refused[] = {
        attach,
        "CREATE TABLE dump AS SELECT {KObjects:_soup} FROM {KObjects}",
        "DELETE FROM {KObjects}",
        "INSERT INTO {KObjects} (soup) VALUES ('x')",
        "UPDATE {KObjects} SET soup = 'x'",
        "WITH doomed AS (SELECT id FROM {KObjects}) DELETE FROM {KObjects} WHERE id IN doomed",
        "DROP TABLE {KObjects}",
        "CREATE INDEX extra ON {KObjects} (soup)",
        "PRAGMA rekey = 'other'",
        "PRAGMA journal_mode = DELETE",
        "BEGIN",
        "VACUUM",
        "SELECT sqlcipher_export('main')",
    };
    for (const auto& sql : refused) {
        EXPECT_EQ(errorKind([&] { kobjects->query(sql, {}); }), VaultlynError::Kind::readOnlyQuery) << sql;
    }
    // The attach must be stopped before it runs, as attaching could already create the file. The
    // row checked next shows that the deletes and updates had no effect either.
    EXPECT_FALSE(std::filesystem::exists(plain));
    EXPECT_EQ(kobjects->query("select {KObjects:label} from {KObjects}", {}), (QVVaultlyn::Rows{{"Secret"}}));
    // WITH is not refused as such: this one only reads, counting the rows 1, 2 and 3.
    EXPECT_EQ(kobjects->query("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3) "
                              "select count(*) from n",
                              {}),
              (QVVaultlyn::Rows{{3}}));
    // Blank text holds no statement at all, so it counts as invalid and not as an attempt to
    // write.
    EXPECT_EQ(errorKind([&] { kobjects->query("  ", {}); }), VaultlynError::Kind::invalidQuery);

    // The store itself still writes after refused queries.
    kobjects->upsertEntries({JSON{{"name", "Case"}}}, "KObjects", "name");
    EXPECT_EQ(kobjects->query("select count(*) from {KObjects}", {}), (QVVaultlyn::Rows{{2}}));
}

TEST_F(VaultlynTest, SoupNamesAreThoseAQueryCanNameAndEachPathHasItsOwnIndex) {
    auto vaultlyn = store();
    // Each name holds a character that would be ambiguous or unsafe to parse inside {soup:path},
    // or is empty. Registering must fail and leave no soup behind.
    for (const char* name : {"A:id", "A id", "", "A}", "A{", "A'"}) {
        EXPECT_EQ(errorKind([&] { vaultlyn->registerSoup(name, {}); }), VaultlynError::Kind::invalidQuery) << name;
        EXPECT_FALSE(vaultlyn->soupExists(name)) << name;
    }
    // Simply turning dots into underscores would give a_b twice and a__b twice, two index names
    // for four paths. The count of 4 below shows that each path keeps its own.
    vaultlyn->registerSoup("My-Soup.v_2", {"a.b", "a_b", "a._b", "a_.b"});
    // The nested value at a.b and the top-level key a_b are different data, so the query must
    // return 1 and 2 and not the same value twice.
    vaultlyn->upsertEntries({JSON{{"a", {{"b", 1}}}, {"a_b", 2}}}, "My-Soup.v_2", "a_b");
    EXPECT_EQ(vaultlyn->query("select {My-Soup.v_2:a.b}, {My-Soup.v_2:a_b} from {My-Soup.v_2}", {}),
              (QVVaultlyn::Rows{{1, 2}}));
    // Reads the database's own catalogue through the ordinary query path; soup_names gives the
    // table behind a soup, so the test need not know how tables are named.
    const auto indexes = vaultlyn->query(
        "select count(distinct name) from sqlite_master where type = 'index' and tbl_name = "
        "(select table_name from soup_names where name = ?)",
        {"My-Soup.v_2"});
    EXPECT_EQ(indexes, (QVVaultlyn::Rows{{4}}));
}

TEST_F(VaultlynTest, TwoUsersHaveTwoFiles) {
    auto adaStore = store();
    adaStore->upsertEntries({JSON{{"name", "Ada's"}}}, "KObjects", "name");

    // Changing the user is enough: the same store name now leads to another file, which starts
    // without Ada's entry.
    QVUserAccountManager::shared().setCurrentUser(user("005BOB"));
    auto bobStore = store();
    ASSERT_TRUE(bobStore);
    EXPECT_NE(bobStore->file(), adaStore->file());
    EXPECT_TRUE(bobStore->query("select {KObjects:name} from {KObjects}", {}).empty());

    // With nobody signed in there is no store to hand out, and setup reports false instead of
    // making one that belongs to no user.
    QVUserAccountManager::shared().setCurrentUser(nullptr);
    EXPECT_EQ(QVVaultlyn::sharedStore(QVVaultlyn::kDefaultVaultlynName), nullptr);
    EXPECT_FALSE(VaultlynSDKManager::sharedManager().setupUserStoreFromDefaultConfig());
}

// A key is made only for a file that holds nothing yet: a kept store whose key is gone gives no store, no
// key is made for it, and its file stays as it is (the key may still come back).
TEST_F(VaultlynTest, AKeptStoreWhoseKeyIsGoneIsNotKeyedAfresh) {
    const auto file = store()->file();
    store()->upsertEntries({JSON{{"name", "kept"}}}, "KObjects", "name");
    // Closes the store so that the next request must open the file and look for its key, rather
    // than return the object already open.
    QVVaultlyn::removeSharedStores();
    std::ifstream kept(file, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(kept), {});
    // An empty file could rightly be given a new key, so the test needs one that already holds
    // data.
    ASSERT_FALSE(bytes.empty());
    const auto keyStore = platform::security::KeyStore::standardPath();
    std::filesystem::remove(keyStore);

    // Ada is still signed in and her file is there, so the null comes from the missing key alone.
    EXPECT_EQ(QVVaultlyn::sharedStore(QVVaultlyn::kDefaultVaultlynName), nullptr);
    EXPECT_FALSE(std::filesystem::exists(keyStore)) << "no key made";
    std::ifstream after(file, std::ios::binary);
    // Comparing all the bytes shows that the failed opening neither rewrote nor emptied the file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), bytes);
}

TEST_F(VaultlynTest, ThePublisherAnswersOnceWithRowsOrTheError) {
    auto kobjects = store();
    kobjects->upsertEntries({JSON{{"name", "Account"}}}, "KObjects", "name");
    // A promise can be set only once and a second set_value throws, so a repeated answer would not
    // pass quietly. Its value also keeps until the future is taken, so an answer may come before
    // get_future() is called.
    std::promise<platform::foundation::Result<QVVaultlyn::Rows>> rows, failure;
    kobjects->publisher("select {KObjects:name} from {KObjects}", {}, [&](auto result) { rows.set_value(result); });
    // The publisher hands a failure such as this unknown soup to the callback as a Result, where
    // query() would throw it.
    kobjects->publisher("select {Nope:name} from {Nope}", {}, [&](auto result) { failure.set_value(result); });
    auto answer = rows.get_future();
    auto refused = failure.get_future();
    ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
    ASSERT_EQ(refused.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(answer.get().value(), (QVVaultlyn::Rows{{"Account"}}));
    EXPECT_TRUE(refused.get().isFailure());
}

}  // namespace
}  // namespace outside::quorvanesdk
