/*
 * Turns one chunk of primed records into a "getRecords" call on the data service and parses what
 * comes back. The overload without field names first obtains the type's info and maps it to
 * fields; both overloads then meet in lookUpRecords, which holds the asynchronous chain: find the
 * manager, request the data service, invoke the adapter, read the answer. The steps are free
 * functions that take the platform API as an argument, so the callbacks hold shared pointers and
 * values instead of the executor, which may be destroyed while a lookup is under way.
 */
#include "Quintarel/Classes/Services/RecordNameDastrelExecutor.h"

#include "Dastrel/Sources/Core/DataServiceProtocol.h"
#include "Gallowin/Domain/Service/GallowinRequesting.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Foundation/JSON.h"
#include "Quintarel/Classes/Domain/Models/GetRecordsRequestConfiguration.h"
#include "Quintarel/Classes/Services/RecordNamePrimerError.h"
#include "Tessaline/Logger.h"
#include "Tessaline/ServiceProvider.h"

namespace quintarel {

using platform::foundation::JSON;
using platform::foundation::makeError;
using tessaline::LogLevel;
using Records = std::vector<DastrelRecordModel>;
using RecordsResult = platform::foundation::Result<Records>;

namespace {

RecordsResult failure(RecordNamePrimerError::Kind kind) {
    return RecordsResult::failure(makeError(RecordNamePrimerError(kind)));
}

// The name read from the record: what follows the first "." ("Account.Owner.Alias" reads
// "Owner.Alias"); "Name" when nothing is left.
std::string recordFieldName(const std::string& field) {
    // Only the first dot splits, so a field without one stays whole. A trailing dot leaves an
    // empty rest, and then the part before it is used: "Account." reads "Account", while "." and
    // an empty field both read "Name".
    const auto dot = field.find('.');
    if (dot == std::string::npos) return field.empty() ? "Name" : field;
    const auto rest = field.substr(dot + 1);
    if (!rest.empty()) return rest;
    return dot == 0 ? "Name" : field.substr(0, dot);
}

// The second column's field with the object prefix it lacks: its first non-empty piece between dots
// must be the object's API name.
std::string prefixedField(const std::string& apiName, const std::string& field) {
    // Leading dots are skipped and the piece up to the next dot is compared whole. With apiName
    // "Account", "Account.Phone" is kept, "Phone" becomes "Account.Phone", and "AccountPhone"
    // becomes "Account.AccountPhone", since a common beginning is not a match. Without a further
    // dot the length given to substr is huge and is cut at the end of the string.
    const auto start = field.find_first_not_of('.');
    if (start != std::string::npos && field.substr(start, field.find('.', start) - start) == apiName) return field;
    return apiName + "." + field;
}

// The logger is optional; without one the message is dropped and the lookup goes on.
void logTo(const tessaline::PlatformAPI& api, const std::string& message, LogLevel level) {
    if (const auto& logger = api.logger()) logger->log(message, level);
}

// The records of the adapter's answer: each "results" element's "result" object, in order.
RecordsResult readAnswer(const tessaline::PlatformAPI& api, const dastrel::AdapterResult& answer,
                         const std::vector<std::string>& readFields) {
    if (answer.isFailure()) {
        logTo(api, "Priming failed to execute dastrel record fetch, error " + answer.error()->description(),
              LogLevel::error);
        return RecordsResult::failure(answer.error());
    }
    Records records;
    const auto results = answer.value().find("results");
    // An answer without a "results" array counts as a success with no records, so callers see an
    // empty list and not an error.
    if (results == answer.value().end() || !results->is_array()) return RecordsResult::success(std::move(records));
    for (const auto& element : *results) {
        if (!element.is_object()) continue;
        const auto result = element.find("result");
        if (result == element.end() || !result->is_object()) continue;
        auto record = DastrelRecordModel::parse(*result, readFields);
        // One unreadable record fails the whole answer: the records gathered before it are dropped
        // with the local vector.
        if (!record) {
            logTo(api, "failed in JSONSerialization of data!", LogLevel::error);
            return failure(RecordNamePrimerError::Kind::noDastrelMetadata);
        }
        records.push_back(std::move(*record));
    }
    return RecordsResult::success(std::move(records));
}

// An empty list does not stop the lookup: lookUpRecords still sends the record ids, just with no
// fields.
std::vector<std::string> fieldNames(const tessaline::PlatformAPI& api, const std::optional<ObjectTypeInfo>& objInfo) {
    if (!objInfo) {
        logTo(api, "Missing ObjectLayoutInfo data and objInfo", LogLevel::error);
        return {};
    }
    if (!objInfo->layOutInfo) {
        logTo(api, "Missing ObjectLayoutInfo data for " + objInfo->apiName + ". Returning Name field only", LogLevel::warning);
        return {objInfo->apiName + ".Name"};
    }
    const auto& layout = *objInfo->layOutInfo;
    if (layout.searchColumns.empty()) {
        logTo(api, "Missing ObjectTypeInfo data for " + layout.objectType + ". Returning default.", LogLevel::warning);
        return {layout.objectType + ".Name"};
    }
    std::vector<std::string> names{layout.searchColumns[0].field};
    // Columns after the second are ignored. For "Account" with the columns "Name", "Phone" and
    // "Industry" the result is "Name" and "Account.Phone".
    if (layout.searchColumns.size() > 1) names.push_back(prefixedField(objInfo->apiName, layout.searchColumns[1].field));
    return names;
}

void lookUpRecords(const std::shared_ptr<tessaline::PlatformAPI>& api, const std::string& entityType,
                   const std::vector<tessaline::Record>& records, const std::vector<std::string>& fields,
                   std::function<void(RecordsResult)> completion) {
    const auto& provider = api->serviceProvider();
    const auto manager = provider ? provider->service<gallowin::GallowinRequesting>(
                                        tessaline::ServiceIdentifier("GallowinManager", 1))
                                  : nullptr;
    // A missing provider and a missing manager end the same way, and completion then runs before
    // this function returns.
    if (!manager) {
        logTo(*api, "No GallowinRequesting available", LogLevel::error);
        completion(failure(RecordNamePrimerError::Kind::noDastrelService));
        return;
    }
    // Both nested callbacks below may have to end the lookup, so the one completion goes into a
    // shared handle that each of them can copy.
    auto done = platform::dispatch::OnceCallback<void(RecordsResult)>(std::move(completion)).share();
    auto configuration = RecordNameDastrelExecutor::getRecordsRequestConfiguration(entityType, records, fields);
    // The request carries the full field while parsing needs the path inside the record:
    // "Account.Owner.Alias" is asked for and "Owner.Alias" is read. Both lists keep the same
    // order.
    std::vector<std::string> readFields;
    for (const auto& field : fields) readFields.push_back(recordFieldName(field));
    manager->requestDataService([api, done, configuration = std::move(configuration),
                                 readFields = std::move(readFields)](auto dataService, auto) {
        if (!dataService) {
            logTo(*api, "No DataServiceProtocol from Dastrel", LogLevel::error);
            done(failure(RecordNamePrimerError::Kind::noDastrelService));
            return;
        }
        logTo(*api, "Priming executeAdapter getRecords called for " + configuration, LogLevel::debug);
        dataService->invokeAdapter("getRecords", configuration, dastrel::AdapterRequestContext{},
                                   [api, done, readFields](dastrel::AdapterResult answer) {
                                       done(readAnswer(*api, answer, readFields));
                                   });
    });
}

}  // namespace

// The API must not be null, as lookups dereference it unchecked; the store may be null, which
// getRecordNames handles.
RecordNameDastrelExecutor::RecordNameDastrelExecutor(std::shared_ptr<tessaline::PlatformAPI> api,
                                                     std::shared_ptr<PackletInfoDataService> packletInfoDataService)
    : api_(std::move(api)), packletInfoDataService_(std::move(packletInfoDataService)) {}

std::vector<std::string> RecordNameDastrelExecutor::getFieldNames(const std::optional<ObjectTypeInfo>& objInfo) const {
    return fieldNames(*api_, objInfo);
}

std::string RecordNameDastrelExecutor::getRecordsRequestConfiguration(const std::string&,
                                                                      const std::vector<tessaline::Record>& records,
                                                                      const std::vector<std::string>& fields) {
    RecordsRequestConfiguration entry{{}, fields};
    for (const auto& record : records) entry.recordIds.push_back(record.id());
    const JSON configuration = GetRecordsRequestConfiguration{{entry}};
    try {
        // The strict handler throws on text that is not valid UTF-8, for example in a record id;
        // the catch keeps that exception from reaching the caller.
        return configuration.dump(2, ' ', false, JSON::error_handler_t::strict);
    } catch (const JSON::exception&) {
        return "";
    }
}

void RecordNameDastrelExecutor::getRecordNames(const std::string& entityType,
                                               const std::vector<tessaline::Record>& records,
                                               NamesCompletion completion) const {
    // The lambda is mutable because it moves its completion out, so it is good for one call only;
    // whenLoaded promises exactly one.
    auto lookUp = [api = api_, entityType, records,
                   completion = std::move(completion)](std::optional<ObjectTypeInfo> objInfo) mutable {
        lookUpRecords(api, entityType, records, fieldNames(*api, objInfo),
                      [completion = std::move(completion)](RecordsResult result) {
                          // The kind of error is lost here; callers that need it use the overload
                          // with explicit fields.
                          completion(result.isSuccess() ? std::optional<Records>(std::move(result).value())
                                                        : std::nullopt);
                      });
    };
    // The fields come from the type's search layout: a load pass still fetching it is waited for, since
    // a lookup without fields answers empty names.
    if (!packletInfoDataService_) return lookUp(std::nullopt);
    packletInfoDataService_->whenLoaded(entityType, std::move(lookUp));
}

void RecordNameDastrelExecutor::getRecordNames(const std::string& entityType,
                                               const std::vector<tessaline::Record>& records,
                                               const std::vector<std::string>& fields,
                                               RecordsCompletion completion) const {
    lookUpRecords(api_, entityType, records, fields, std::move(completion));
}

}  // namespace quintarel
