/*
 * Builds protobuf messages for observability events and passes transactions and events on to the
 * platform's instrumentation. The constructor obtains that instrumentation or throws, so the
 * forwarding methods use it without a null check. The builders are independent of it: they read
 * only their arguments, fill a new message and give the caller ownership. Building a message
 * therefore sends nothing; the caller has to attach it to an event and log that.
 */
#include "Skelmira/O11yCustomSchemaService.h"

#include "Outside/Observability/Schemas/Qv_OfflineApp_ErrorStatus.pb.h"
#include "Outside/Observability/Schemas/Qv_OfflineApp_Priming.pb.h"
#include "Outside/Observability/Schemas/Qv_OfflineApp_Rvl.pb.h"
#include "Outside/Observability/Schemas/Qv_OfflineApp_Search.pb.h"
#include "Outside/Observability/Schemas/Qv_OfflineApp_Status.pb.h"
#include "Outside/Observability/Schemas/Qv_OfflineApp_SyncStatus.pb.h"
#include "Tessaline/Logger.h"
#include "Tessaline/PlatformAPI.h"

namespace skelmira {

namespace obs = outside::observability;

O11yCustomSchemaService::O11yCustomSchemaService(const std::shared_ptr<tessaline::PlatformAPI>& platformAPI) {
    if (platformAPI) instrumentationAPI_ = platformAPI->instrumentation();
    // Covers both ways to fail at once: a null platformAPI leaves the member null, just as a
    // platform without instrumentation does.
    if (instrumentationAPI_) return;
    // The logger is optional: without a platform or a logger, the exception alone reports the
    // failure.
    if (platformAPI && platformAPI->logger()) {
        platformAPI->logger()->log("Failed to initialize Skelmira due to missing instrumentation",
                                   tessaline::LogLevel::error);
    }
    throw Errors(Errors::Code::nilInstrumentation);
}

// Does nothing, because the instrumentation was already taken in the constructor; a platform
// passed here does not replace it.
void O11yCustomSchemaService::configure(std::shared_ptr<tessaline::PlatformAPI>) {}

std::string O11yCustomSchemaService::startTransaction(const tessaline::InstrumentationEvent& event) {
    // The id is not recorded here, so the caller must keep it to end the transaction with
    // stopTransaction.
    return instrumentationAPI_->startTransaction(event);
}

void O11yCustomSchemaService::stopTransaction(const std::string& transactionID,
                                              const std::optional<tessaline::InstrumentationEvent>& event) {
    // The optional is handed on even when empty, so the platform's two-argument overload is called
    // in either case.
    instrumentationAPI_->stopTransaction(transactionID, event);
}

void O11yCustomSchemaService::stopTransaction(const std::string& transactionID) {
    instrumentationAPI_->stopTransaction(transactionID);
}

void O11yCustomSchemaService::logEvent(const tessaline::InstrumentationEvent& event) {
    instrumentationAPI_->logEvent(event);
}

void O11yCustomSchemaService::logEvent(const tessaline::InstrumentationEvent& event,
                                       const std::optional<std::string>& transactionID) {
    instrumentationAPI_->logEvent(event, transactionID);
}

O11yCustomSchemaService::Message O11yCustomSchemaService::rvlSchema(
    const std::string& dataType, const std::string& type, std::optional<std::uint32_t> numberOfItems,
    std::optional<bool> hasViewMore, std::optional<bool> isFirstLoad, const O11yStatusSchema& status) {
    // The message has no nested status: the five values of `status` are written beside the
    // component's own fields.
    auto message = std::make_unique<obs::Qv_OfflineApp_Rvl>();
    message->set_data_type(dataType);
    message->set_type(type);
    // An absent count and a count of 0 are written alike, so a reader of the message cannot tell
    // them apart. The same holds for absent flags and false, and for absent text and empty text.
    message->set_number_of_items(numberOfItems.value_or(0));
    message->set_has_view_more(hasViewMore.value_or(false));
    message->set_is_first_load(isFirstLoad.value_or(false));
    message->set_is_success(status.isSuccess);
    message->set_status_message(status.statusMessage.value_or(""));
    message->set_cache_policy(status.cachePolicy.value_or(""));
    message->set_is_from_cache(status.isFromCache.value_or(false));
    message->set_is_forced_refresh(status.isForcedRefresh.value_or(false));
    // The pointer to the concrete type converts to one to the protobuf base class, whose virtual
    // destructor lets the caller delete the message through it.
    return message;
}

O11yCustomSchemaService::Message O11yCustomSchemaService::errorSchema(bool isSuccess,
                                                                      const std::optional<std::string>& statusMessage) {
    auto message = std::make_unique<obs::Qv_OfflineApp_ErrorStatus>();
    message->set_is_success(isSuccess);
    message->set_status_message(statusMessage.value_or(""));
    return message;
}

O11yCustomSchemaService::Message O11yCustomSchemaService::statusSchema(bool isSuccess,
                                                                       const std::optional<std::string>& statusMessage,
                                                                       const std::optional<std::string>& cachePolicy,
                                                                       std::optional<bool> isFromCache,
                                                                       std::optional<bool> isForcedRefresh) {
    // Writes the same five status values as rvlSchema, but takes them as separate arguments.
    auto message = std::make_unique<obs::Qv_OfflineApp_Status>();
    message->set_is_success(isSuccess);
    message->set_status_message(statusMessage.value_or(""));
    message->set_cache_policy(cachePolicy.value_or(""));
    message->set_is_from_cache(isFromCache.value_or(false));
    message->set_is_forced_refresh(isForcedRefresh.value_or(false));
    return message;
}

O11yCustomSchemaService::Message O11yCustomSchemaService::syncStatusSchema(
    bool isSuccess, std::optional<std::uint32_t> totalCount, std::optional<std::uint32_t> successCount,
    const std::optional<std::string>& statusMessage) {
    auto message = std::make_unique<obs::Qv_OfflineApp_SyncStatus>();
    // Counts and success flag are independent inputs, and none is derived from another: a total of
    // 10, 7 successes and isSuccess false are written just as given.
    message->set_total_count(totalCount.value_or(0));
    message->set_success_count(successCount.value_or(0));
    message->set_is_success(isSuccess);
    message->set_status_message(statusMessage.value_or(""));
    return message;
}

O11yCustomSchemaService::Message O11yCustomSchemaService::primingStatusSchema(
    const O11yErrorSchema& status, std::optional<bool> isFullSync, std::optional<bool> isForcedRefresh,
    const std::optional<std::vector<std::string>>& objectsList, std::optional<std::uint32_t> totalRecords,
    std::optional<std::uint32_t> successRecordsCount, std::optional<std::uint32_t> totalPageRefs,
    std::optional<std::uint32_t> successPageRefsCount) {
    auto message = std::make_unique<obs::Qv_OfflineApp_Priming>();
    // A missing list and an empty one both leave the repeated field empty. Otherwise order and
    // duplicates are kept: {"A", "B", "A"} adds three entries.
    if (objectsList) {
        for (const auto& object : *objectsList) message->add_objects_list(object);
    }
    message->set_total_records(totalRecords.value_or(0));
    message->set_success_records_count(successRecordsCount.value_or(0));
    message->set_total_page_refs(totalPageRefs.value_or(0));
    message->set_success_page_refs_count(successPageRefsCount.value_or(0));
    message->set_is_full_sync(isFullSync.value_or(false));
    // Only the success flag and the text come from `status`; the forced-refresh flag below is a
    // separate argument.
    message->set_is_success(status.isSuccess);
    message->set_status_message(status.statusMessage.value_or(""));
    message->set_is_forced_refresh(isForcedRefresh.value_or(false));
    return message;
}

O11yCustomSchemaService::Message O11yCustomSchemaService::searchStatusSchema(
    const std::string& searchTerm, const std::optional<std::vector<std::string>>& objectsList,
    std::optional<std::uint32_t> totalRecords) {
    auto message = std::make_unique<obs::Qv_OfflineApp_Search>();
    // The term is stored exactly as passed, without trimming or shortening, so it reaches the
    // event in full.
    message->set_search_term(searchTerm);
    // Lists are treated as in primingStatusSchema: no list adds no entries.
    if (objectsList) {
        for (const auto& object : *objectsList) message->add_objects_list(object);
    }
    message->set_total_records(totalRecords.value_or(0));
    return message;
}

}  // namespace skelmira
