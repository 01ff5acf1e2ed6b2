/*
 * Publishes the quick actions of one object type, first as the store holds them and then as the
 * server lists them. The network request is issued from the store read's completion on the main
 * queue, so within one fetch the stored list always comes first. An answer is parsed, saved and
 * only then shown; a failed one leaves the stored list on screen. Ordering is done twice, by the
 * query for stored rows and in memory for the answer.
 */
#include "Tarvelle/Sources/KObjectsPlugin/ViewModels/QuickActionModel.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/Constants.h"
#include "Tarvelle/Sources/Extensions/AsDictionary.h"
#include "Tarvelle/Sources/Extensions/LikePattern.h"
#include "Tarvelle/Sources/KObjectsPlugin/ViewModels/StoreRows.h"

#include <algorithm>

namespace tarvelle {

namespace {

using platform::foundation::ErrorPtr;
using platform::foundation::GenericError;

void logQuickActions(const std::string& message, LogType level) {
    AppLogger::log(message, level, QuickActionModel::kLogType);
}

// The column order must match quickActionsOfRows, which fills QuickAction by position. The sort
// column labelLower is no member of QuickAction; saveQuickActions adds it to each entry.
std::string quickActionsQuery() {
    return std::string("select {QuickActions:id}, {QuickActions:label}, {QuickActions:name}, "
                       "{QuickActions:objectType} from {QuickActions} where {QuickActions:objectType} ") +
           kEscapedLikeClause + " order by {QuickActions:labelLower} asc";
}

std::vector<QuickAction> quickActionsOfRows(const VaultlynProviderProtocol::Rows& rows) {
    std::vector<QuickAction> actions;
    for (auto& row : textRows(rows, 4)) actions.push_back(QuickAction{row[0], row[1], row[2], row[3]});
    return actions;
}

// `actions` sorted stably by their lower-cased labels, compared by Unicode scalars after composition (the
// UTF-8 of composed text orders bytewise as its scalars).
std::vector<QuickAction> sortedByLowerLabel(std::vector<QuickAction> actions) {
    // Keys are computed once per action instead of at every comparison. With labels "Beta" and
    // "alpha", the keys "beta" and "alpha" put "alpha" first, whereas the raw bytes would put the
    // capital B first.
    std::vector<std::pair<std::string, QuickAction>> keyed;
    for (auto& action : actions) {
        // The label is still intact here although the action is passed with std::move: the move
        // itself happens when the pair is built, after both arguments have been evaluated.
        keyed.emplace_back(platform::foundation::normalizedNFC(platform::foundation::lowercased(action.label)),
                           std::move(action));
    }
    // Only the keys are compared. Comparing whole pairs would need an operator< that QuickAction
    // does not have, and would break the stability for equal labels.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& left, const auto& right) { return left.first < right.first; });
    std::vector<QuickAction> sorted;
    for (auto& [key, action] : keyed) sorted.push_back(std::move(action));
    return sorted;
}

}  // namespace

QuickActionModel::QuickActionModel(std::shared_ptr<RestProviderProtocol> restProvider,
                                   std::shared_ptr<VaultlynProviderProtocol> storeProvider)
    : restProvider_(std::move(restProvider)), storeProvider_(std::move(storeProvider)) {}

void QuickActionModel::fetch(const std::string& objectApiName) {
    auto publisher = storeProvider_->publisherForSmartSql(quickActionsQuery(), {likePatternMatching(objectApiName)});
    if (!publisher) {
        logQuickActions("Could not obtain smart sql publisher", LogType::error);
        return;
    }
    // The callbacks hold the model weakly, so one that is released during a fetch is not kept
    // alive, and whatever arrives later is dropped.
    std::weak_ptr<QuickActionModel> weakSelf = weak_from_this();
    (*publisher)([weakSelf, objectApiName](platform::foundation::Result<VaultlynProviderProtocol::Rows> result) {
        platform::dispatch::DispatchQueue::main()->async([weakSelf, objectApiName, result = std::move(result)] {
            const auto self = weakSelf.lock();
            if (!self) return;
            std::vector<QuickAction> actions;
            try {
                // Turns a failed read into the same logged, empty result as rows that cannot be
                // converted; the network fetch follows either way.
                if (result.isFailure()) throw GenericError(result.error()->description());
                actions = quickActionsOfRows(result.value());
            } catch (const std::exception& error) {
                logQuickActions(std::string("Error loading quick actions from smart store ") + error.what(),
                                LogType::error);
            }
            self->quickActions.set(actions);
            // An empty store does not make the model ready, so a screen can keep waiting for the
            // network instead of reporting that there are no actions.
            if (!actions.empty()) self->isDataReady.set(true);
            logQuickActions("Loading of quick actions complete: finished", LogType::debug);
            self->fetchQuickActions(objectApiName);
        });
    });
}

void QuickActionModel::fetchQuickActions(const std::string& objectApiName) {
    const auto path = std::string(Constants::API_VERSION) + "/kobjects/" +
                      platform::foundation::percentEncode(objectApiName, platform::foundation::URLPosition::pathSegment) +
                      "/quickActions";
    std::weak_ptr<QuickActionModel> weakSelf = weak_from_this();
    restProvider_->publisherForGetRequest(
        path, std::nullopt,
        [weakSelf, objectApiName](platform::foundation::Result<outside::quorvanesdk::RestResponse> result) {
            platform::dispatch::DispatchQueue::main()->async([weakSelf, objectApiName, result = std::move(result)] {
                const auto self = weakSelf.lock();
                if (!self) return;
                ErrorPtr failure = result.isFailure() ? result.error() : nullptr;
                if (!failure) {
                    try {
                        // The type name is passed in to become each action's objectType, the
                        // column by which a later store read finds it. If parsing throws, neither
                        // the store nor the shown list changes.
                        const auto actions = QuickAction::parseQuickActionJson(result.value().data, objectApiName);
                        // Saved in the server's order, since the query sorts on reading. Store
                        // errors are caught inside, so the answer is shown even when it could not
                        // be saved.
                        self->saveQuickActions(actions);
                        self->quickActions.set(sortedByLowerLabel(actions));
                    } catch (const platform::foundation::Error& error) {
                        failure = std::make_shared<GenericError>(error.description());
                    } catch (const std::exception& error) {
                        failure = std::make_shared<GenericError>(error.what());
                    }
                }
                logQuickActions("Fetching quick actions complete: " + completionText(failure), LogType::debug);
                // Set after failures as well, so that waiting ends; the failure itself appears
                // only in the log. On success the new list is already in place when readiness is
                // announced.
                self->isDataReady.set(true);
            });
        });
}

// Writes the actions with "id" as the key and removes nothing, so an action missing from the
// answer is not deleted here. One that cannot be serialized is logged and left out while the
// others are still written.
void QuickActionModel::saveQuickActions(const std::vector<QuickAction>& quickActions) {
    std::vector<platform::foundation::JSON> entries;
    for (const auto& action : quickActions) {
        try {
            auto entry = asDictionary(action);
            // Added by hand because the JSON form of QuickAction has no such field, and the "order
            // by" of the store query relies on it.
            entry[QuickAction::SQL_LABEL_SORT_FIELD] = platform::foundation::lowercased(action.label);
            entries.push_back(std::move(entry));
        } catch (const std::exception& error) {
            logQuickActions("Could not serialize " + action.description() + " " + error.what(), LogType::error);
        }
    }
    try {
        storeProvider_->upsert(entries, Constants::SOUP_QUICK_ACTIONS, "id");
    } catch (const std::exception& error) {
        logQuickActions(std::string("Could not upsert quick actions ") + error.what(), LogType::error);
    }
}

}  // namespace tarvelle
