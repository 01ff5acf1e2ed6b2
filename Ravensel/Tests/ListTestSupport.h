// What the record-list tests share: a scripted DataProvider (answers per cache policy, failures, held
// answers and a log of its calls), a host platform with a recording navigation and, when asked, the quick
// action service against the local platform server as the SDK's signed-in user; a provider of "test/row"
// nodes that draws each row's record; and readers of the "ComponentLoad" events.
#pragma once

#include "Outside/Observability/SchemaData.h"
#include "Outside/Observability/Schemas/Qv_OfflineApp_Rvl.pb.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVOAuthCredentials.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Outside/TessalineImplementation/NetworkProvider.h"
#include "Pellimore/Services/QuickActionService/QuickActionService.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Result.h"
#include "Ravensel/Providers/DataProvider/DataProvider.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Ravensel/Tests/PageTestSupport.h"
#include "Skelmira/O11yCustomSchemaService.h"
#include "Skelmira/QuillomarData.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/MainQueueWait.h"
#include "TestSupport/Navigation/RecordingNavigation.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ravensel::testing {

using Row = std::map<std::string, std::string>;  // "Id" and field texts

// A data provider that answers from a script. Answers come at once on the calling thread, unless `hold`
// is set: then query completions wait until release().
class ScriptedListProvider : public DataProvider {
public:
    // One query as it was asked. It is logged before the answer is held or sent, so queries()
    // includes those still waiting.
    struct Call {
        QueryData query;
        RavenselCachePolicy policy;
        std::optional<std::string> transactionId;
    };

    // The rows every query with `policy` answers (a failure when a policy has none).
    void answer(RavenselCachePolicy policy, std::vector<Row> rows) {
        // The new rows replace the policy's earlier ones. An empty vector is still an answer and
        // gives a success without edges, unlike a policy that has no entry.
        std::lock_guard lock(mutex_);
        rows_[policy] = std::move(rows);
    }
    // Goes through answer(), which locks once per policy. It must not be called with mutex_ held,
    // and a query on another thread may find some policies changed and others not yet.
    void answerAll(const std::vector<Row>& rows) {
        for (auto policy : {RavenselCachePolicy::cacheAndNetwork, RavenselCachePolicy::networkOnly,
                            RavenselCachePolicy::cacheOnly}) {
            answer(policy, rows);
        }
    }
    // Removes the policy's entry, which makes objectInfo fail for that policy as well as query.
    void fail(RavenselCachePolicy policy) {
        std::lock_guard lock(mutex_);
        rows_.erase(policy);
    }
    // Affects later queries only. Turning it off does not answer those already held; each of them
    // still needs its own release().
    void setHold(bool hold) {
        std::lock_guard lock(mutex_);
        hold_ = hold;
    }
    // Answers the held query `index` (in call order) with the script as it is now.
    void release(std::size_t index) {
        // The completion is moved out under the lock and called after it is dropped, because
        // answerFor locks the same mutex and a completion may start another query.
        Completion<kestrimo::FreeJSONObject> completion;
        RavenselCachePolicy policy;
        {
            std::lock_guard lock(mutex_);
            // The emptied entry stays in held_ so that later indexes keep their meaning. Each
            // index may therefore be released only once, and an index past the end throws.
            completion = std::move(held_.at(index).second);
            policy = held_.at(index).first;
        }
        completion(answerFor(policy));
    }
    // Counts every query held so far, released or not: after holding two and releasing index 0 it
    // is still 2, and the second is still index 1.
    std::size_t heldCount() const {
        std::lock_guard lock(mutex_);
        return held_.size();
    }
    // Returns a copy made under the lock, so a test can inspect it while other threads go on
    // querying.
    std::vector<Call> queries() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    // objectInfo reads this and the theme without the lock, so both have to be set before loads
    // start on other threads.
    std::string label = "Account";
    ThemeRepresentation theme{"https://example.test/account.png", "#7F8DE1"};

    // Single records are not scripted: every request fails at once, whatever its policy.
    void record(const std::string&, const std::string&, const std::vector<std::string>&, RavenselCachePolicy,
                const std::optional<std::string>&, Completion<RecordRepresentation> completion) override {
        completion(platform::foundation::Result<RecordRepresentation>::failure(
            std::make_shared<platform::foundation::GenericError>("no records here")));
    }
    // Succeeds for a policy that has rows scripted, even an empty list, and fails otherwise. It is
    // neither logged nor held, so setHold() delays only the rows. The plural is the label with an
    // "s", as in "Accounts".
    void objectInfo(const std::string& objectType, RavenselCachePolicy policy, const std::optional<std::string>&,
                    Completion<ObjectRepresentation> completion) override {
        bool known;
        {
            std::lock_guard lock(mutex_);
            known = rows_.contains(policy);
        }
        if (!known) return completion(failure<ObjectRepresentation>());
        completion(platform::foundation::Result<ObjectRepresentation>::success(
            ObjectRepresentation(objectType, label, label + "s", theme)));
    }
    void query(const QueryData& query, RavenselCachePolicy policy, const std::optional<std::string>& transactionId,
               Completion<kestrimo::FreeJSONObject> completion) override {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(Call{query, policy, transactionId});
            // Checked under the same lock that stores the completion, so a concurrent setHold()
            // cannot fall between the check and the store.
            if (hold_) {
                held_.emplace_back(policy, std::move(completion));
                return;
            }
        }
        // Runs after the lock's scope has closed. answerFor locks mutex_ again, and a std::mutex
        // cannot be locked twice by one thread.
        completion(answerFor(policy));
    }

private:
    template <class T>
    static platform::foundation::Result<T> failure() {
        return platform::foundation::Result<T>::failure(
            std::make_shared<platform::foundation::GenericError>("The network connection was lost."));
    }

    // Takes the lock itself, so callers must not hold it. It reads the script at the moment of
    // answering, which is why a released query sees rows set after it was asked.
    platform::foundation::Result<kestrimo::FreeJSONObject> answerFor(RavenselCachePolicy policy) const {
        std::lock_guard lock(mutex_);
        const auto found = rows_.find(policy);
        if (found == rows_.end()) return failure<kestrimo::FreeJSONObject>();
        kestrimo::FreeJSONArray edges;
        for (const auto& row : found->second) {
            kestrimo::FreeJSONObject node;
            for (const auto& [field, text] : row) {
                // "Id" stays a bare string while the other fields are wrapped as the GraphQL
                // parsers expect: {"Id": "0011", "Name": "Record 1"} gives Name the value and the
                // display text "Record 1". A row without "Id" yields a node without one, which
                // those parsers skip.
                if (field == "Id") {
                    node["Id"] = text;
                } else {
                    node[field] = kestrimo::FreeJSONObject{{"value", text}, {"displayValue", text}};
                }
            }
            edges.push_back(kestrimo::FreeJSONObject{{"node", node}});
        }
        // The rows sit under "Account" whatever object was queried. The parsers find "edges" by
        // searching nested objects, so that name does not affect them.
        return platform::foundation::Result<kestrimo::FreeJSONObject>::success(kestrimo::FreeJSONObject{
            {"data", kestrimo::FreeJSONObject{{"uiapi", kestrimo::FreeJSONObject{{"query", kestrimo::FreeJSONObject{
                {"Account", kestrimo::FreeJSONObject{{"edges", edges}}}}}}}}}});
    }

    // Guards the script, the hold flag, the held completions and the call log. It is mutable so
    // that the const readers can lock it.
    mutable std::mutex mutex_;
    std::map<RavenselCachePolicy, std::vector<Row>> rows_;
    bool hold_ = false;
    std::vector<std::pair<RavenselCachePolicy, Completion<kestrimo::FreeJSONObject>>> held_;
    std::vector<Call> calls_;
};

// `count` rows "001..." with Name "Record <n>".
inline std::vector<Row> numberedRows(int count) {
    std::vector<Row> rows;
    // Numbers start at 1 and are not padded, so the twelfth row has the id "00112". A count of
    // zero or less gives no rows.
    for (int n = 1; n <= count; ++n) {
        rows.push_back({{"Id", "001" + std::to_string(n)}, {"Name", "Record " + std::to_string(n)}});
    }
    return rows;
}

// Draws a "test/row" node's record as a button with identifier "row" showing the record's "Name" (a
// placeholder record as "stub"), and keeps the context of each row it builds.
class RowProvider : public RVLViewProvider {
public:
    bool canHandle(const std::string& definition) const override { return definition == "test/row"; }
    platform::declarative::Element getView(const kestrimo::UVMView&, const ComponentContext& context) const override {
        std::lock_guard lock(mutex_);
        // Counts every build, including placeholders and nodes without a record, and stays equal
        // to the number of contexts kept.
        ++built;
        contexts.push_back(context);
        if (!context.record) return platform::declarative::text("no record");
        const auto& record = *context.record;
        // An empty id marks a placeholder. It gets an identifier of its own, so a search for "row"
        // finds real records only.
        if (record.recordId().empty()) return platform::declarative::text("stub").accessibilityIdentifier("stub");
        const auto name = record.fields().find("Name");
        // A record whose "Name" is missing or not a string shows its id instead, so the button
        // still tells which record it drew.
        const std::string text = name != record.fields().end() && name->second.stringValue()
                                     ? *name->second.stringValue()
                                     : record.recordId();
        return platform::declarative::button(text, [] {}).accessibilityIdentifier("row");
    }
    // getView is const, so what it records has to be mutable. Tests that read built or contexts
    // while rows may still be drawn should hold this mutex.
    mutable std::mutex mutex_;
    mutable int built = 0;
    mutable std::vector<ComponentContext> contexts;
};

// The host's platform for lists: navigation recorded, the schema service, the row provider, and (with
// `server`) the quick action service reaching that server as a signed-in user.
struct ListPlatform {
    // Without navigation the recorder is a null pointer, and the API is then built with no
    // navigation at all.
    explicit ListPlatform(testsupport::PlatformServer* server = nullptr, bool withNavigation = true)
        : ListPlatform(server, withNavigation ? std::make_shared<testsupport::RecordingNavigation>() : nullptr) {}
    ListPlatform(testsupport::PlatformServer* server, std::shared_ptr<testsupport::RecordingNavigation> recorder)
        : navigation(std::move(recorder)) {
        // Stays null without a server, so the API then has no network.
        std::shared_ptr<tessaline::Network> network;
        if (server) {
            outside::quorvanesdk::QVOAuthCredentials::Endpoints endpoints;
            endpoints.instanceUrl = platform::foundation::URL::fromString(server->baseURL());
            // The current user and the extra trust anchor are shared by the whole process. Two of
            // these platforms alive at once would overwrite each other's settings.
            outside::quorvanesdk::QVUserAccountManager::shared().setCurrentUser(
                std::make_shared<outside::quorvanesdk::QVUserAccount>(
                    "005", "00D", std::make_shared<outside::quorvanesdk::QVOAuthCredentials>(endpoints, "tok-list")));
            outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(server->certificateAuthorityPEM());
            network = std::make_shared<outside::tessalineimplementation::NetworkProvider>();
        }
        // Built in the constructor's body because it takes the navigation, instrumentation, logger
        // and registry, which are all initialised by then. The services below are registered with
        // it and so have to follow.
        api = std::make_shared<tessaline::PlatformAPI>(testUser(), navigation, network,
                                                       std::make_shared<testsupport::InMemoryCache>(), instrumentation,
                                                       nullptr, logger, registry);
        registry->registerService(views, api);
        views->registerProvider(rows);
        registry->add(skelmira::O11yCustomSchemaService::serviceIdentifier(),
                      std::make_shared<skelmira::O11yCustomSchemaService>(api));
        if (server) registry->registerService(std::make_shared<pellimore::QuickActionService>(), api);
    }
    // The services are removed first, while the user and the trust anchor are still set. Both are
    // then cleared even when no server was given, so a user signed in elsewhere does not survive
    // this object.
    ~ListPlatform() {
        registry->removeAll();
        outside::quorvanesdk::QVUserAccountManager::shared().setCurrentUser(nullptr);
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt);
    }
    // The destructor resets process-wide state, so destroying a copy would sign out the user that
    // the original still needs.
    ListPlatform(const ListPlatform&) = delete;
    ListPlatform& operator=(const ListPlatform&) = delete;

    std::shared_ptr<testsupport::RecordingNavigation> navigation;
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<testsupport::RecordingInstrumentation> instrumentation =
        std::make_shared<testsupport::RecordingInstrumentation>();
    std::shared_ptr<testsupport::RecordingLogger> logger = std::make_shared<testsupport::RecordingLogger>();
    std::shared_ptr<ViewProviderService> views = std::make_shared<ViewProviderService>();
    std::shared_ptr<RowProvider> rows = std::make_shared<RowProvider>();
    std::shared_ptr<tessaline::PlatformAPI> api;
};

// The "ComponentLoad" events logged so far, each with its transaction and schema message.
struct ComponentLoad {
    tessaline::InstrumentationEvent event;
    std::optional<std::string> transactionId;
    outside::observability::Qv_OfflineApp_Rvl schema;
};

inline std::vector<ComponentLoad> componentLoads(const testsupport::RecordingInstrumentation& instrumentation) {
    std::vector<ComponentLoad> loads;
    for (const auto& [event, transaction] : instrumentation.eventsInTransaction()) {
        if (event.name != "ComponentLoad") continue;
        // An event without this attribute makes at() throw, and a message of another type makes
        // the reference cast below throw. A malformed event thus fails the test instead of being
        // skipped.
        auto message = outside::observability::messageFromSchemaData(event.attributes->at(skelmira::QuillomarData));
        loads.push_back({event, transaction, dynamic_cast<const outside::observability::Qv_OfflineApp_Rvl&>(*message)});
    }
    return loads;
}

// Drains the main queue until `done()` holds (the loads' fetches run on other threads).
inline void waitFor(const std::function<bool()>& done, const std::string& what) {
    // done() may run while other threads are still calling the provider, so it should read through
    // locking accessors such as heldCount() or queries(). The limit is ten seconds.
    testsupport::drainMainUntil(done, std::chrono::seconds(10), what);
}

}  // namespace ravensel::testing
