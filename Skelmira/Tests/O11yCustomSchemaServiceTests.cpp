/*
 * Checks O11yCustomSchemaService from both sides: the schema messages it builds and the calls it
 * forwards. A platform API holding only a recording instrumentation and, where needed, a logger is
 * enough to create the service. Builder results come back as base messages, which the tests cast
 * to the concrete schema type to read single fields. The last test puts such a message into an
 * event, sends it through the service and decodes it again from what the instrumentation recorded.
 */
#include "Platform/Foundation/JSON.h"
#include "Skelmira/O11yCustomSchemaService.h"

#include "Outside/Observability/SchemaData.h"
#include "Outside/Observability/Schemas/Qv_OfflineApp_ErrorStatus.pb.h"
#include "Outside/Observability/Schemas/Qv_OfflineApp_Priming.pb.h"
#include "Outside/Observability/Schemas/Qv_OfflineApp_Rvl.pb.h"
#include "Outside/Observability/Schemas/Qv_OfflineApp_Search.pb.h"
#include "Outside/Observability/Schemas/Qv_OfflineApp_Status.pb.h"
#include "Outside/Observability/Schemas/Qv_OfflineApp_SyncStatus.pb.h"
#include "Skelmira/QuillomarData.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"

#include <gtest/gtest.h>

namespace skelmira {
namespace {

namespace obs = outside::observability;
using testsupport::RecordingInstrumentation;
using testsupport::RecordingLogger;

// Fills in just the two capabilities the service reads at creation; the others are null. Passing a
// null instrumentation is how the tests reach the failing constructor.
std::shared_ptr<tessaline::PlatformAPI> platformAPI(std::shared_ptr<tessaline::Instrumentation> instrumentation,
                                                    std::shared_ptr<tessaline::Logger> logger) {
    return std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", std::nullopt), "u@example.com", "U", std::nullopt, std::nullopt),
        nullptr, nullptr, nullptr, std::move(instrumentation), nullptr, std::move(logger), nullptr);
}

// Throws on a wrong type or a null message, so the test fails with an error where a null
// dereference would crash the run. The reference points into the message, so the caller has to
// keep the message in a variable for as long as it reads fields.
template <class T>
const T& as(const O11yCustomSchemaRequesting::Message& message) {
    auto* typed = dynamic_cast<const T*>(message.get());
    if (!typed) throw std::runtime_error("unexpected message type");
    return *typed;
}

class O11yCustomSchemaServiceTest : public ::testing::Test {
protected:
    // Declared before the service because members are initialised in declaration order and the
    // service's initialiser uses it.
    std::shared_ptr<RecordingInstrumentation> instrumentation = std::make_shared<RecordingInstrumentation>();
    O11yCustomSchemaService service{platformAPI(instrumentation, nullptr)};
};

TEST_F(O11yCustomSchemaServiceTest, CreationWithoutInstrumentationLogsAndThrows) {
    EXPECT_EQ(O11yCustomSchemaService::serviceIdentifier(), tessaline::ServiceIdentifier("O11yCustomSchemaService", 1));
    auto logger = std::make_shared<RecordingLogger>();
    try {
        O11yCustomSchemaService failing(platformAPI(nullptr, logger));
        // Reached only if the constructor does not throw; without it a service that accepts a
        // missing instrumentation would pass this block unnoticed.
        FAIL() << "expected nilInstrumentation";
    } catch (const O11yCustomSchemaService::Errors& error) {
        EXPECT_EQ(error.code(), O11yCustomSchemaService::Errors::Code::nilInstrumentation);
    }
    ASSERT_EQ(logger->lines().size(), 1u);
    EXPECT_EQ(logger->lines()[0].first, "Failed to initialize Skelmira due to missing instrumentation");
    EXPECT_EQ(logger->lines()[0].second, tessaline::LogLevel::error);
    // Without a logger the message is lost, but the same error must still be thrown rather than a
    // null logger being used.
    EXPECT_THROW(O11yCustomSchemaService(platformAPI(nullptr, nullptr)), O11yCustomSchemaService::Errors);
}

TEST_F(O11yCustomSchemaServiceTest, AbsentArgumentsBecomeEmptyValues) {
    // Leaves out the item count, the view-more flag, the status message and the from-cache flag,
    // and sets the rest. The absent ones must read back as 0, false and "", while the nested
    // status is flattened into the same message.
    auto rvl = service.rvlSchema("Account", "list", std::nullopt, std::nullopt, true,
                                 O11yStatusSchema(true, std::nullopt, "cache-then-network", std::nullopt, true));
    const auto& r = as<obs::Qv_OfflineApp_Rvl>(rvl);
    EXPECT_EQ(r.data_type(), "Account");
    EXPECT_EQ(r.type(), "list");
    EXPECT_EQ(r.number_of_items(), 0u);
    EXPECT_FALSE(r.has_view_more());
    EXPECT_TRUE(r.is_first_load());
    EXPECT_TRUE(r.is_success());
    EXPECT_EQ(r.status_message(), "");
    EXPECT_EQ(r.cache_policy(), "cache-then-network");
    EXPECT_FALSE(r.is_from_cache());
    EXPECT_TRUE(r.is_forced_refresh());

    // Here the from-cache flag is set and the forced-refresh flag is absent, the reverse of the
    // case above, so swapping the two arguments would show.
    auto statusMessage = service.statusSchema(false, std::nullopt, std::nullopt, true, std::nullopt);
    const auto& status = as<obs::Qv_OfflineApp_Status>(statusMessage);
    EXPECT_FALSE(status.is_success());
    EXPECT_EQ(status.status_message(), "");
    EXPECT_TRUE(status.is_from_cache());

    auto errorMessage = service.errorSchema(true, "fine");
    const auto& error = as<obs::Qv_OfflineApp_ErrorStatus>(errorMessage);
    EXPECT_TRUE(error.is_success());
    EXPECT_EQ(error.status_message(), "fine");

    auto syncMessage = service.syncStatusSchema(true, 7, std::nullopt, "Draft Sync Success");
    // The total of 7 arrives while the absent success count reads 0, so a reader of the message
    // cannot tell "not given" from "none succeeded".
    const auto& sync = as<obs::Qv_OfflineApp_SyncStatus>(syncMessage);
    EXPECT_EQ(sync.total_count(), 7u);
    EXPECT_EQ(sync.success_count(), 0u);
    EXPECT_EQ(sync.status_message(), "Draft Sync Success");

    auto searchMessage = service.searchStatusSchema("O'Brien", std::nullopt, 3);
    const auto& search = as<obs::Qv_OfflineApp_Search>(searchMessage);
    EXPECT_EQ(search.search_term(), "O'Brien");
    // An absent list adds no entries, so its size is 0.
    EXPECT_EQ(search.objects_list_size(), 0);
    EXPECT_EQ(search.total_records(), 3u);
}

TEST_F(O11yCustomSchemaServiceTest, PrimingListAbsentOrEmptyIsTheSameMessage) {
    O11yErrorSchema failed(false, "timeout");
    // The totals 50 and 48 differ, so exchanging total and success counts would be noticed.
    auto absent = service.primingStatusSchema(failed, std::nullopt, std::nullopt, std::nullopt, 50, 48, std::nullopt,
                                              std::nullopt);
    auto empty = service.primingStatusSchema(failed, std::nullopt, std::nullopt, std::vector<std::string>{}, 50, 48,
                                             std::nullopt, std::nullopt);
    // Comparing the serialized bytes covers every field at once: a list that is absent and one
    // that is empty must leave no difference in what is sent.
    EXPECT_EQ(absent->SerializeAsString(), empty->SerializeAsString());
    const auto& priming = as<obs::Qv_OfflineApp_Priming>(absent);
    EXPECT_EQ(priming.total_records(), 50u);
    EXPECT_EQ(priming.success_records_count(), 48u);
    EXPECT_FALSE(priming.is_full_sync());
    EXPECT_FALSE(priming.is_success());
    EXPECT_EQ(priming.status_message(), "timeout");

    auto listed = service.primingStatusSchema(O11yErrorSchema(true, std::nullopt), true, false,
                                              std::vector<std::string>{"Account", "Contact"}, 2, 2, 1, 1);
    const auto& full = as<obs::Qv_OfflineApp_Priming>(listed);
    // Index 1 is the second of the two names, which shows that the list is copied in order and not
    // cut to its first entry.
    EXPECT_EQ(full.objects_list(1), "Contact");
    EXPECT_TRUE(full.is_full_sync());
    EXPECT_EQ(full.success_page_refs_count(), 1u);
}

TEST_F(O11yCustomSchemaServiceTest, ForwardsToInstrumentationWithMessageInAttributes) {
    using Event = tessaline::InstrumentationEvent;
    auto message = service.statusSchema(true, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    // The message travels inside the event's attributes as JSON under the QuillomarData key. The
    // service does not add it, so a caller has to encode it before sending the event.
    Event event("Navigation", platform::foundation::JSON{{QuillomarData, obs::schemaDataJSON(*message)}},
                Event::SchemaType::pageView, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);

    EXPECT_EQ(service.startTransaction(event), "transaction-1");
    service.logEvent(event);
    service.logEvent(event, std::string("transaction-1"));
    // The explicit std::nullopt selects the two-argument overload, which must be forwarded as
    // such; the next call uses the one-argument form. The different ids show below which list each
    // call landed in.
    service.stopTransaction("transaction-1", std::nullopt);
    service.stopTransaction("transaction-2");

    ASSERT_EQ(instrumentation->events().size(), 1u);
    // Decodes the recorded attribute back into a message, so the comparison covers both the
    // encoding and the unchanged forwarding.
    auto carried = obs::messageFromSchemaData(instrumentation->events()[0].attributes->at(QuillomarData));
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->SerializeAsString(), message->SerializeAsString());
    ASSERT_EQ(instrumentation->eventsInTransaction().size(), 1u);
    EXPECT_EQ(instrumentation->eventsInTransaction()[0].second, "transaction-1");
    ASSERT_EQ(instrumentation->stoppedWithEvent().size(), 1u);
    // Tests that the optional event is absent: the service must pass std::nullopt on and not
    // replace it with an empty event.
    EXPECT_FALSE(instrumentation->stoppedWithEvent()[0].second);
    EXPECT_EQ(instrumentation->stopped(), (std::vector<std::string>{"transaction-2"}));
}

}  // namespace
}  // namespace skelmira
