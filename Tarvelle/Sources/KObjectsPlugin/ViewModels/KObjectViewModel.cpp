/*
 * Publishes the list of object types twice for each fetch: first from the local store, then from
 * the REST answer, which is also written back to the store. The REST request starts only once the
 * store result has been handled on the main queue, so a fetch's own store rows cannot overwrite
 * its newer answer. Two counters, one for store reads and one for requests, let a callback
 * recognise that a later one of its kind has begun. Both sources pass through the same sorting
 * step before they are shown.
 */
#include "Tarvelle/Sources/KObjectsPlugin/ViewModels/KObjectViewModel.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/Constants.h"
#include "Tarvelle/Sources/Extensions/AsDictionary.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Tarvelle/Sources/KObjectsPlugin/ViewModels/StoreRows.h"

#include <algorithm>

namespace tarvelle {

namespace {

using platform::foundation::ErrorPtr;
using platform::foundation::GenericError;

void logKObjects(const std::string& message, LogType level) { AppLogger::log(message, level, KObjectViewModel::kLogType); }

// A stored label as shown: percent-decoded; the empty text when it holds a malformed escape.
std::string decodedStoredLabel(const std::string& stored) { return platform::foundation::percentDecode(stored).value_or(""); }

// Columns are read by position, so their order must match kStoreQuery: name, label, labelPlural.
// The two trailing flags are not queried; they can be set to true because attemptToRefresh saves
// only types that have both.
std::vector<KObject> kobjectsOfRows(const VaultlynProviderProtocol::Rows& rows) {
    std::vector<KObject> kobjects;
    kobjects.reserve(rows.size());
    for (auto& row : textRows(rows, 3)) {
        kobjects.push_back(KObject{std::move(row[0]), decodedStoredLabel(row[1]), decodedStoredLabel(row[2]), true, true});
    }
    return kobjects;
}

}  // namespace

KObjectViewModel::KObjectViewModel(std::shared_ptr<RestProviderProtocol> restProvider,
                                   std::shared_ptr<VaultlynProviderProtocol> storeProvider)
    : restProvider_(std::move(restProvider)), storeProvider_(std::move(storeProvider)) {}

void KObjectViewModel::fetchKObjects() {
    logKObjects("Fetching kobjects", LogType::info);
    loadFromVaultlyn();
}

void KObjectViewModel::loadFromVaultlyn() {
    auto publisher = storeProvider_->publisherForSmartSql(kStoreQuery, {});
    if (!publisher) {
        logKObjects("Could not obtain smart sql publisher", LogType::error);
        return;
    }
    // Counted only once a publisher exists, so a fetch that finds no store does not invalidate a
    // read under way. If reads 1 and 2 overlap, the callback holding 1 sees a counter of 2 and
    // returns without publishing.
    const auto generation = ++storeGeneration_;
    // A weak pointer keeps a pending read from prolonging the model's life. For a model not owned
    // by a shared_ptr it is empty, and the callback would then do nothing.
    std::weak_ptr<KObjectViewModel> weakSelf = weak_from_this();
    (*publisher)([weakSelf, generation](platform::foundation::Result<VaultlynProviderProtocol::Rows> result) {
        platform::dispatch::DispatchQueue::main()->async([weakSelf, generation, result = std::move(result)] {
            const auto self = weakSelf.lock();
            if (!self || generation != self->storeGeneration_) return;
            std::vector<KObject> kobjects;
            try {
                // Rethrown so that a failed read and a failed row conversion share one path: log,
                // keep the list empty, and still go on to the refresh.
                if (result.isFailure()) throw GenericError(result.error()->description());
                kobjects = kobjectsOfRows(result.value());
            } catch (const std::exception& error) {
                logKObjects(std::string("Could not load from vaultlyn ") + error.what(), LogType::error);
            }
            // Must be read before the next line moves the list away.
            const bool found = !kobjects.empty();
            self->updateKObjects(std::move(kobjects));
            if (found) self->isDataReady.set(true);
            logKObjects("Loading kobjects from vaultlyn complete: finished", LogType::debug);
            self->attemptToRefresh();
        });
    });
}

void KObjectViewModel::attemptToRefresh() {
    // Advances when a refresh starts, not when fetchKObjects is called, so an earlier request
    // stays valid until the newer store read has completed.
    const auto generation = ++requestGeneration_;
    std::weak_ptr<KObjectViewModel> weakSelf = weak_from_this();
    restProvider_->publisherForGetRequest(
        std::string(Constants::API_VERSION) + "/kobjects", std::nullopt,
        [weakSelf, generation](platform::foundation::Result<outside::quorvanesdk::RestResponse> result) {
            platform::dispatch::DispatchQueue::main()->async([weakSelf, generation, result = std::move(result)] {
                const auto self = weakSelf.lock();
                if (!self || generation != self->requestGeneration_) return;
                ErrorPtr failure = result.isFailure() ? result.error() : nullptr;
                if (!failure) {
                    try {
                        // Decoding comes before any change: if it throws, the stored types, the
                        // shown list and isDataReady stay as they were.
                        auto kobjects = KObjectResponse::decode(result.value().data).kobjects;
                        std::erase_if(kobjects, [](const KObject& kobject) {
                            return !(kobject.layoutable && kobject.mruEnabled);
                        });
                        self->isDataReady.set(true);
                        // Saving needs the list intact, so it precedes the move below. A store
                        // failure is caught inside saveKObjects and does not keep the answer from
                        // being shown.
                        self->saveKObjects(kobjects);
                        self->updateKObjects(std::move(kobjects));
                    } catch (const std::exception& error) {
                        failure = std::make_shared<GenericError>(error.what());
                    }
                }
                logKObjects("Retrieve of kobject list complete: " + completionText(failure), LogType::info);
                if (failure) {
                    logKObjects("Could not load kobject list: " + failure->description(), LogType::error);
                } else {
                    logKObjects("Successfully loaded kobject list", LogType::info);
                }
            });
        });
}

void KObjectViewModel::saveKObjects(const std::vector<KObject>& kobjects) {
    std::vector<platform::foundation::JSON> entries;
    for (const auto& kobject : kobjects) {
        try {
            entries.push_back(asDictionary(kobject));
        } catch (const std::exception& error) {
            logKObjects("Could not serialize " + kobject.description() + " " + error.what(), LogType::error);
        }
    }
    // An answer with no usable type leaves the store untouched, so the next fetch can still show
    // the earlier rows first.
    if (entries.empty()) return;
    try {
        storeProvider_->upsert(entries, Constants::SOUP_KOBJECTS, "name");
    } catch (const std::exception& error) {
        logKObjects(std::string("Could not upsert entries ") + error.what(), LogType::error);
    }
}

void KObjectViewModel::updateKObjects(std::vector<KObject> kobjects) {
    // Each label is composed once, not at every comparison.
    std::vector<std::pair<std::string, KObject*>> keyed;
    keyed.reserve(kobjects.size());
    // The pointers refer into `kobjects`, which must not be resized or reordered until the last
    // loop has moved its elements out.
    for (auto& kobject : kobjects) keyed.emplace_back(platform::foundation::normalizedNFC(kobject.label), &kobject);
    // Keys compare bytewise and case counts: "Zebra" (Z is 0x5A) comes before "apple" (a is 0x61).
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& left, const auto& right) { return left.first < right.first; });
    std::vector<KObject> sorted;
    sorted.reserve(keyed.size());
    for (const auto& entry : keyed) sorted.push_back(std::move(*entry.second));
    this->kobjects.set({});
    // Moved in: set() would copy the list twice.
    this->kobjects.modify([&sorted](std::vector<KObject>& shown) { shown = std::move(sorted); });
}

}  // namespace tarvelle
