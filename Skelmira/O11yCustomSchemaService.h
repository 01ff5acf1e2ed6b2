// The registry service ("O11yCustomSchemaService", 1) that builds the offline application's
// observability schema messages and forwards transactions and events to the platform's instrumentation.
//
// Thread safety: holds no mutable state after creation; every operation may be called from any thread.
// Forwarded calls run on the caller's thread.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Skelmira/Export.h"
#include "Skelmira/O11yCustomSchemaRequesting.h"
#include "Tessaline/Instrumentation.h"
#include "Tessaline/ServiceIdentifier.h"

namespace tessaline {
class PlatformAPI;
}

namespace skelmira {

class SKELMIRA_EXPORT O11yCustomSchemaService : public O11yCustomSchemaRequesting {
public:
    class Errors : public platform::foundation::Error {
    public:
        enum class Code { nilInstrumentation };
        explicit Errors(Code code) : code_(code) {}
        Code code() const { return code_; }
        std::string description() const override { return "nilInstrumentation"; }
        bool operator==(const Errors& other) const { return code_ == other.code_; }

    private:
        Code code_;
    };

    static tessaline::ServiceIdentifier serviceIdentifier() { return {"O11yCustomSchemaService", 1}; }

    // Takes the platform API's instrumentation. Without one, logs "Failed to initialize Skelmira due to
    // missing instrumentation" at error level (when there is a logger) and throws Errors nilInstrumentation.
    explicit O11yCustomSchemaService(const std::shared_ptr<tessaline::PlatformAPI>& platformAPI);
    O11yCustomSchemaService(const O11yCustomSchemaService&) = delete;
    O11yCustomSchemaService& operator=(const O11yCustomSchemaService&) = delete;

    // Does nothing.
    void configure(std::shared_ptr<tessaline::PlatformAPI> platformAPI) override;

    std::string startTransaction(const tessaline::InstrumentationEvent& event) override;
    void stopTransaction(const std::string& transactionID,
                         const std::optional<tessaline::InstrumentationEvent>& event) override;
    void stopTransaction(const std::string& transactionID) override;
    void logEvent(const tessaline::InstrumentationEvent& event) override;
    void logEvent(const tessaline::InstrumentationEvent& event,
                  const std::optional<std::string>& transactionID) override;

    Message rvlSchema(const std::string& dataType, const std::string& type, std::optional<std::uint32_t> numberOfItems,
                      std::optional<bool> hasViewMore, std::optional<bool> isFirstLoad,
                      const O11yStatusSchema& status) override;
    Message errorSchema(bool isSuccess, const std::optional<std::string>& statusMessage) override;
    Message statusSchema(bool isSuccess, const std::optional<std::string>& statusMessage,
                         const std::optional<std::string>& cachePolicy, std::optional<bool> isFromCache,
                         std::optional<bool> isForcedRefresh) override;
    Message syncStatusSchema(bool isSuccess, std::optional<std::uint32_t> totalCount,
                             std::optional<std::uint32_t> successCount,
                             const std::optional<std::string>& statusMessage) override;
    Message primingStatusSchema(const O11yErrorSchema& status, std::optional<bool> isFullSync,
                                std::optional<bool> isForcedRefresh,
                                const std::optional<std::vector<std::string>>& objectsList,
                                std::optional<std::uint32_t> totalRecords,
                                std::optional<std::uint32_t> successRecordsCount,
                                std::optional<std::uint32_t> totalPageRefs,
                                std::optional<std::uint32_t> successPageRefsCount) override;
    Message searchStatusSchema(const std::string& searchTerm,
                               const std::optional<std::vector<std::string>>& objectsList,
                               std::optional<std::uint32_t> totalRecords) override;

    const std::shared_ptr<tessaline::Instrumentation>& instrumentationAPI() const { return instrumentationAPI_; }

private:
    std::shared_ptr<tessaline::Instrumentation> instrumentationAPI_;
};

}  // namespace skelmira
