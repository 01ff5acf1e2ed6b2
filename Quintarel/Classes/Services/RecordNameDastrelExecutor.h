// The record-name lookup: asks the worker's data service ("getRecords", through the registry service
// "GallowinManager") for the records of one primed chunk, with the fields that the object type's search
// layout names, and hands back the answered records. Each lookup finds the services afresh; nothing is
// kept between lookups.
//
// Thread safety: any thread. Completions run on the thread the data service answers on, or on the
// thread that starts the adapter call (the caller's, or the object-info store's queue after a wait) when
// a service is missing; never blocks.
#pragma once

#include "Platform/Foundation/Result.h"
#include "Quintarel/Classes/Domain/Models/ObjectTypeInfo.h"
#include "Quintarel/Classes/Services/PackletInfoDataService.h"
#include "Quintarel/Classes/Services/RecordNameDastrelExecuting.h"
#include "Quintarel/Export.h"
#include "Tessaline/PlatformAPI.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quintarel {

class QUINTAREL_EXPORT RecordNameDastrelExecutor : public RecordNameDastrelExecuting {
public:
    using RecordsCompletion = std::function<void(platform::foundation::Result<std::vector<DastrelRecordModel>>)>;

    RecordNameDastrelExecutor(std::shared_ptr<tessaline::PlatformAPI> api,
                              std::shared_ptr<PackletInfoDataService> packletInfoDataService);
    RecordNameDastrelExecutor(const RecordNameDastrelExecutor&) = delete;
    RecordNameDastrelExecutor& operator=(const RecordNameDastrelExecutor&) = delete;

    // Chooses the fields from the type's info in the object-info store (none without a store or an
    // entry) and runs the lookup below; every failure gives nothing. When the store has no entry yet but
    // a load pass is still to fetch it, the lookup waits for that answer first.
    // REQUIRES: not called on the object-info store's own queue.
    void getRecordNames(const std::string& entityType, const std::vector<tessaline::Record>& records,
                        NamesCompletion completion) const override;

    // The lookup with the caller's field names. `completion` gets the answered records in answer order
    // (elements without a "result" object passed over), or RecordNamePrimerError::noDastrelService
    // when no data service is reached, the adapter's error, or noDastrelMetadata when a result is not a
    // record (later results are not read). Called exactly once.
    void getRecordNames(const std::string& entityType, const std::vector<tessaline::Record>& records,
                        const std::vector<std::string>& fields, RecordsCompletion completion) const;

    // At most two field names from the type's search layout: the first column's field unchanged, the
    // second prefixed with "<apiName>." unless it already starts with it. No info: none (logged as an
    // error); no layout: "<apiName>.Name"; a layout without columns: "<objectType>.Name" (both warned).
    std::vector<std::string> getFieldNames(const std::optional<ObjectTypeInfo>& objInfo) const;

    // The adapter configuration, pretty-printed: one entry of the records' ids in order and `fields`;
    // "" when it cannot be encoded. `entityType` does not enter it.
    static std::string getRecordsRequestConfiguration(const std::string& entityType,
                                                      const std::vector<tessaline::Record>& records,
                                                      const std::vector<std::string>& fields);

private:
    const std::shared_ptr<tessaline::PlatformAPI> api_;
    const std::shared_ptr<PackletInfoDataService> packletInfoDataService_;
};

}  // namespace quintarel
