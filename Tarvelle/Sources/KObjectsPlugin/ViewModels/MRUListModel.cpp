/*
 * Loads the recently viewed records of one object type from the store, publishes them, and then
 * requests the current list over REST. A good answer replaces both the stored and the shown
 * records, while a failure leaves the records alone and publishes an error text. The object type
 * name travels by value through both asynchronous steps, because it selects the rows to read, the
 * request path and the rows to replace. Parsing finishes before anything is saved or shown, so a
 * malformed answer changes neither.
 */
#include "Tarvelle/Sources/KObjectsPlugin/ViewModels/MRUListModel.h"

#include "Outside/QuorvaneSDK/RestClientError.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URL.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/Constants.h"
#include "Tarvelle/Sources/Extensions/AsDictionary.h"
#include "Tarvelle/Sources/Extensions/LikePattern.h"
#include "Tarvelle/Sources/Extensions/StringLocalization.h"
#include "Tarvelle/Sources/KObjectsPlugin/ViewModels/StoreRows.h"

namespace tarvelle {

namespace {

using outside::quorvanesdk::RestClientError;
using platform::foundation::ErrorPtr;
using platform::foundation::GenericError;

void logMru(const std::string& message, LogType level) { AppLogger::log(message, level, MRUListModel::kLogType); }

// The column order is a contract with recordsOfRows, which reads by position. There is no "order
// by", so stored records may appear in another order than the server's until the REST answer
// arrives.
std::string recordsQuery() {
    return std::string("select {Records:id}, {Records:type}, {Records:name} from {Records} where {Records:type} ") +
           kEscapedLikeClause;
}

std::vector<MruRecord> recordsOfRows(const VaultlynProviderProtocol::Rows& rows) {
    std::vector<MruRecord> records;
    for (auto& row : textRows(rows, 3)) records.push_back(MruRecord{row[0], row[1], row[2]});
    return records;
}

}  // namespace

MRUListModel::MRUListModel(std::shared_ptr<RestProviderProtocol> restProvider,
                           std::shared_ptr<VaultlynProviderProtocol> storeProvider)
    : restProvider_(std::move(restProvider)), storeProvider_(std::move(storeProvider)) {}

void MRUListModel::fetch(const std::string& apiName) { loadRecords(apiName); }

void MRUListModel::loadRecords(const std::string& objectApiName) {
    logMru("Loading MRU records", LogType::debug);
    // The name is bound as a LIKE pattern built to fit kEscapedLikeClause; change the two
    // together. In LIKE an underscore stands for any one character, so an unescaped "Order_Item"
    // would also match "OrderXItem".
    auto publisher = storeProvider_->publisherForSmartSql(recordsQuery(), {likePatternMatching(objectApiName)});
    if (!publisher) {
        logMru("Could not obtain smart sql publisher", LogType::error);
        return;
    }
    std::weak_ptr<MRUListModel> weakSelf = weak_from_this();
    (*publisher)([weakSelf, objectApiName](platform::foundation::Result<VaultlynProviderProtocol::Rows> result) {
        platform::dispatch::DispatchQueue::main()->async([weakSelf, objectApiName, result = std::move(result)] {
            const auto self = weakSelf.lock();
            if (!self) return;
            std::vector<MruRecord> records;
            try {
                // A failed read joins the path of unreadable rows: it is logged, `records` stays
                // empty, and the REST request still follows.
                if (result.isFailure()) throw GenericError(result.error()->description());
                records = recordsOfRows(result.value());
            } catch (const std::exception& error) {
                logMru(std::string("Error loading records ") + error.what(), LogType::error);
            }
            self->records.set(records);
            // Stored records make the model ready and clear an earlier error. An empty result
            // leaves both values as they were, so a screen does not take "nothing stored yet" for
            // a finished, empty list.
            if (!records.empty()) {
                self->isDataReady.set(true);
                self->errorMessage.set(std::nullopt);
            }
            logMru("Fetching of records complete: finished", LogType::debug);
            self->fetchMru(objectApiName);
        });
    });
}

void MRUListModel::fetchMru(const std::string& objectApiName) {
    // Encoding keeps the name within a single path segment, so a slash inside it cannot change
    // which resource is requested.
    const auto path = std::string(Constants::API_VERSION) + "/ui-api/mru-list-records/" +
                      platform::foundation::percentEncode(objectApiName, platform::foundation::URLPosition::pathSegment);
    std::weak_ptr<MRUListModel> weakSelf = weak_from_this();
    restProvider_->publisherForGetRequest(
        path, std::map<std::string, std::string>{{"pageSize", std::to_string(kPageSize)}},
        [weakSelf, objectApiName](platform::foundation::Result<outside::quorvanesdk::RestResponse> result) {
            platform::dispatch::DispatchQueue::main()->async([weakSelf, objectApiName, result = std::move(result)] {
                const auto self = weakSelf.lock();
                if (!self) return;
                ErrorPtr failure = result.isFailure() ? result.error() : nullptr;
                if (!failure) {
                    try {
                        // The same kPageSize bounds the request, the parsing and the removal query
                        // in saveRecords, so a change to it affects all three.
                        const auto records = MruRecord::parseMruJson(result.value().data, kPageSize);
                        self->saveRecords(records, objectApiName);
                        self->records.set(records);
                        self->isDataReady.set(true);
                        self->errorMessage.set(std::nullopt);
                    } catch (const platform::foundation::Error& error) {
                        // Wrapping makes this a GenericError, which failureMessage does not
                        // recognise as a REST error: an unparsable answer therefore shows
                        // "rest_client_error", not "api_failed".
                        failure = std::make_shared<GenericError>(error.description());
                    } catch (const std::exception& error) {
                        failure = std::make_shared<GenericError>(error.what());
                    }
                }
                logMru("MRU fetch complete: " + completionText(failure), LogType::debug);
                // Runs on both outcomes. After a failure, records already shown from the store
                // stay visible beside the message.
                self->errorMessage.set(failure ? std::optional(failureMessage(*failure)) : std::nullopt);
            });
        });
}

// Replaces stored records by removing those of the type and then inserting the answer. With a and
// b stored and an answer of b and c, b and c remain. A record that cannot be serialized is
// skipped, and an empty answer still triggers the removal.
void MRUListModel::saveRecords(const std::vector<MruRecord>& records, const std::string& objectApiName) {
    std::vector<platform::foundation::JSON> entries;
    for (const auto& record : records) {
        try {
            entries.push_back(asDictionary(record));
        } catch (const std::exception& error) {
            logMru("Could not serialize MRU record " + record.description() + " " + error.what(), LogType::error);
        }
    }
    try {
        // Has to precede the upsert, or it would delete the new entries too. If it throws, the
        // upsert is skipped.
        storeProvider_->removeEntries(
            outside::quorvanesdk::QVQuerySpec::exactMatch("type", objectApiName, "id",
                                                          outside::quorvanesdk::QVQuerySpec::Order::ascending, kPageSize),
            Constants::SOUP_RECORDS);
        storeProvider_->upsert(entries, Constants::SOUP_RECORDS, "id");
    } catch (const std::exception& error) {
        logMru(std::string("Could not upsert mru records ") + error.what(), LogType::error);
    }
}

// Works only on RestClientError and looks at the first list element alone. An element with
// errorCode "NOT_FOUND" and message "Missing" passes {"NOT_FOUND", "Missing"} to the localized
// format; if either key is absent there is no text, and failureMessage falls back to "api_failed".
std::optional<std::string> MRUListModel::getErrorMessageFromUnderlyingError(const platform::foundation::Error& error) {
    const auto* restError = dynamic_cast<const RestClientError*>(&error);
    if (!restError) return std::nullopt;
    const auto list = restError->userInfo().find(RestClientError::kErrorListKey);
    if (list == restError->userInfo().end() || list->second.empty()) return std::nullopt;
    const auto& first = list->second.front();
    const auto message = first.find("message");
    const auto code = first.find("errorCode");
    if (message == first.end() || code == first.end()) return std::nullopt;
    return localizedWithFormat("error_code_message", {code->second, message->second});
}

std::string MRUListModel::failureMessage(const platform::foundation::Error& error) {
    const auto* restError = dynamic_cast<const RestClientError*>(&error);
    if (!restError) return localized("rest_client_error");
    switch (restError->kind()) {
        case RestClientError::Kind::httpStatus:
        case RestClientError::Kind::transport:
            return getErrorMessageFromUnderlyingError(error).value_or(localized("api_failed"));
        // These kinds leave the switch for the general text below, without looking at the error
        // list.
        case RestClientError::Kind::notSignedIn:
        case RestClientError::Kind::invalidRequest: break;
    }
    return localized("rest_client_error");
}

}  // namespace tarvelle
