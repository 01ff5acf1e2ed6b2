// The registry interface through which native components build observability schema messages and send
// transactions and events to the platform's instrumentation.
//
// Builders never fail and have no side effect: each returns a new message (see
// Outside/Observability/Schemas) in which every absent argument is the field's empty value (0, false,
// empty text, empty list). A caller puts the message into an event's attributes under QuillomarData (as
// Outside/Observability/SchemaData.h encodes it) and logs the event.
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "Skelmira/Export.h"
#include "Skelmira/O11yErrorSchema.h"
#include "Skelmira/O11yStatusSchema.h"
#include "Tessaline/InstrumentationEvent.h"
#include "Tessaline/Service.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace google::protobuf {
class Message;
}

namespace skelmira {

class SKELMIRA_EXPORT O11yCustomSchemaRequesting : public tessaline::Service {
public:
    using Message = std::unique_ptr<google::protobuf::Message>;

    // A Qv_OfflineApp_Rvl: the load of a customization component.
    virtual Message rvlSchema(const std::string& dataType, const std::string& type,
                              std::optional<std::uint32_t> numberOfItems, std::optional<bool> hasViewMore,
                              std::optional<bool> isFirstLoad, const O11yStatusSchema& status) = 0;
    // A Qv_OfflineApp_ErrorStatus.
    virtual Message errorSchema(bool isSuccess, const std::optional<std::string>& statusMessage) = 0;
    // A Qv_OfflineApp_Status.
    virtual Message statusSchema(bool isSuccess, const std::optional<std::string>& statusMessage,
                                 const std::optional<std::string>& cachePolicy, std::optional<bool> isFromCache,
                                 std::optional<bool> isForcedRefresh) = 0;
    // A Qv_OfflineApp_SyncStatus.
    virtual Message syncStatusSchema(bool isSuccess, std::optional<std::uint32_t> totalCount,
                                     std::optional<std::uint32_t> successCount,
                                     const std::optional<std::string>& statusMessage) = 0;
    // A Qv_OfflineApp_Priming.
    virtual Message primingStatusSchema(const O11yErrorSchema& status, std::optional<bool> isFullSync,
                                        std::optional<bool> isForcedRefresh,
                                        const std::optional<std::vector<std::string>>& objectsList,
                                        std::optional<std::uint32_t> totalRecords,
                                        std::optional<std::uint32_t> successRecordsCount,
                                        std::optional<std::uint32_t> totalPageRefs,
                                        std::optional<std::uint32_t> successPageRefsCount) = 0;
    // A Qv_OfflineApp_Search.
    virtual Message searchStatusSchema(const std::string& searchTerm,
                                       const std::optional<std::vector<std::string>>& objectsList,
                                       std::optional<std::uint32_t> totalRecords) = 0;

    virtual std::string startTransaction(const tessaline::InstrumentationEvent& event) = 0;
    virtual void stopTransaction(const std::string& transactionID) = 0;
    virtual void stopTransaction(const std::string& transactionID,
                                 const std::optional<tessaline::InstrumentationEvent>& event) = 0;
    virtual void logEvent(const tessaline::InstrumentationEvent& event) = 0;
    virtual void logEvent(const tessaline::InstrumentationEvent& event,
                          const std::optional<std::string>& transactionID) = 0;
};

}  // namespace skelmira
