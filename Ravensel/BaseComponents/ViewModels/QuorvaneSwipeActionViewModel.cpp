/*
 * Turns the configured swipe actions and one record's fields into the buttons for that record's
 * row. The constructor picks out the known action types, both actionInfos overloads walk them, and
 * urlsAndLabels reads the configured entries, looks up the record's values and builds the URLs.
 * Quick actions take another path: getQuickActions fetches them, storeQuickActions puts them in
 * place on the main thread, and only then does urlsAndLabels let their button appear. Buttons
 * computed before the first fetch has ended lack it, so they must be asked for again after
 * completion(true).
 */
#include "Ravensel/BaseComponents/ViewModels/QuorvaneSwipeActionViewModel.h"

#include "Outside/QuorvaneSDK/QVUserAccount.h"
#include "Pellimore/Services/QuickActionService/QuickActionServicing.h"
#include "Pellimore/Services/QuickActionService/StandardQuickActionJSON.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Ravensel/Extensions/QVUserAccountImageHandling.h"
#include "Ravensel/Extensions/QuickActionRecord.h"
#include "Ravensel/Extensions/StringURLComponents.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/Logger.h"
#include "Tessaline/Navigation.h"
#include "Tessaline/QuickAction.h"

#include <array>

namespace ravensel {

namespace {

using platform::declarative::HorizontalEdge;

// Null both for a missing key and for a value that is not a text. The pointer leads into `object`,
// so it must not outlive it.
const std::string* textOf(const kestrimo::FreeJSONObject& object, const std::string& key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : found->second.stringValue();
}

// The record's field `fieldName` when it holds a non-empty text (a plain key, no dotted path).
std::optional<std::string> nonEmptyField(const RecordRepresentation& record, const std::string& fieldName) {
    const std::string* value = textOf(record.fields(), fieldName);
    if (!value || value->empty()) return std::nullopt;
    return *value;
}

// The address of a map entry: the "address" field alone when it has a text, else street, city, state,
// postal code and country (in this order) joined by ",".
std::optional<std::string> collectAddressProperties(const RecordRepresentation& record,
                                                    const std::map<std::string, std::string>& addressFields) {
    // Two lookups: `addressFields` gives the name of the record field for an address part, and the
    // record gives that field's text. A part that is not configured and one whose field is empty
    // both count as absent.
    const auto part = [&](const std::string& key) -> std::optional<std::string> {
        const auto found = addressFields.find(key);
        return found == addressFields.end() ? std::nullopt : nonEmptyField(record, found->second);
    };
    if (auto address = part("address")) return address;
    std::string joined;
    // Absent parts leave no stray comma: with street "1 Main St", no city or state, postal code
    // "90001" and country "US" the result is "1 Main St,90001,US".
    for (const char* key : {"street", "city", "state", "postalCode", "country"}) {
        const auto value = part(key);
        if (!value) continue;
        if (!joined.empty()) joined += ',';
        joined += *value;
    }
    if (joined.empty()) return std::nullopt;
    return joined;
}

// The entry's "value" as an address object whose members are all texts; nothing otherwise.
std::optional<std::map<std::string, std::string>> addressObject(const kestrimo::FreeJSONObject& entry) {
    const auto found = entry.find("value");
    if (found == entry.end() || !found->second.objectValue()) return std::nullopt;
    std::map<std::string, std::string> fields;
    for (const auto& [key, value] : *found->second.objectValue()) {
        // A single member that is not a text rejects the whole entry, rather than giving an
        // address with a part missing.
        if (!value.stringValue()) return std::nullopt;
        fields.emplace(key, *value.stringValue());
    }
    return fields;
}

// The "value" of an entry has two shapes: for `map` an object of address parts, for the other
// types the name of one record field. An entry of the wrong shape gives nothing, and urlsAndLabels
// skips it.
std::optional<std::string> entryValue(const RecordRepresentation& record, const kestrimo::FreeJSONObject& entry,
                                      ActionType type) {
    if (type == ActionType::map) {
        const auto address = addressObject(entry);
        return address ? collectAddressProperties(record, *address) : std::nullopt;
    }
    const std::string* fieldName = textOf(entry, "value");
    return fieldName ? nonEmptyField(record, *fieldName) : std::nullopt;
}

}  // namespace

QuorvaneSwipeActionViewModel::QuorvaneSwipeActionViewModel(
    SwipeActions swipeActions, std::shared_ptr<tessaline::Navigation> navigation,
    std::shared_ptr<tessaline::Logger> logger, std::shared_ptr<pellimore::QuickActionServicing> quickActionService,
    std::string objectType, LoadingContext loadingContext,
    const std::shared_ptr<outside::quorvanesdk::QVUserAccount>& user)
    : uemSwipeActions_(std::move(swipeActions)),
      navigation_(std::move(navigation)),
      logger_(std::move(logger)),
      quickActionService_(std::move(quickActionService)),
      objectType_(std::move(objectType)),
      loadingContext_(loadingContext) {
    // A key that names no action type stays in uemSwipeActions_ but gets no button, because the
    // buttons are made from actionTypes_ alone.
    for (const auto& entry : uemSwipeActions_) {
        if (const auto type = actionTypeFromRawValue(entry.first)) actionTypes_.push_back(*type);
    }
    if (user) setupCustomImageHandling(*user);
}

QuorvaneSwipeActionViewModel::~QuorvaneSwipeActionViewModel() = default;

std::vector<ActionInfo> QuorvaneSwipeActionViewModel::actionInfos(const RecordRepresentation& record,
                                                                  HorizontalEdge edge) {
    DISPATCH_ASSERT_MAIN_THREAD();
    std::vector<ActionInfo> infos;
    for (const ActionType type : actionTypes_) {
        if (swipeEdge(type) != edge) continue;
        if (auto pairs = urlsAndLabels(record, type)) infos.push_back(ActionInfo{type, std::move(*pairs)});
    }
    // Stored even when empty, so that a record which has lost its buttons does not keep the infos
    // of an earlier call.
    actionInfosForRecord_[record.recordId()] = infos;
    return infos;
}

QuorvaneSwipeActionViewModel::EdgeInfos QuorvaneSwipeActionViewModel::actionInfos(const RecordRepresentation& record) {
    DISPATCH_ASSERT_MAIN_THREAD();
    EdgeInfos infos;
    for (const ActionType type : actionTypes_) {
        auto& edge = swipeEdge(type) == HorizontalEdge::leading ? infos.leading : infos.trailing;
        if (auto pairs = urlsAndLabels(record, type)) edge.push_back(ActionInfo{type, std::move(*pairs)});
    }
    // Two calls of the one-edge overload, leading and then trailing, would leave the trailing
    // infos, since the second call replaces the first. Storing only those keeps both ways equal
    // for readers of actionInfosForRecord().
    actionInfosForRecord_[record.recordId()] = infos.trailing;
    return infos;
}

std::optional<std::vector<URLAndLabel>> QuorvaneSwipeActionViewModel::urlsAndLabels(
    const RecordRepresentation& record, ActionType actionType) const {
    // The two results differ in meaning: nullopt means no button, while an empty list means a
    // button without URLs. Quick actions need the second, as their choices come from quickActions_
    // and not from configured entries.
    if (actionType == ActionType::vwcActions) {
        if (quickActions_.empty()) return std::nullopt;
        return std::vector<URLAndLabel>{};
    }
    const auto found = uemSwipeActions_.find(std::string(rawValue(actionType)));
    if (found == uemSwipeActions_.end()) return std::nullopt;
    std::vector<URLAndLabel> pairs;
    for (const auto& entry : found->second) {
        const auto value = entryValue(record, entry, actionType);
        const std::string* label = textOf(entry, "label");
        // An entry is dropped by itself when its value or label is missing, or below when no URL
        // can be made. With two phone fields of which one is empty, the button still offers the
        // other.
        if (!value || !label) continue;
        const auto components = urlComponents(*value, actionType);
        const auto url = components ? components->url() : std::nullopt;
        if (url) pairs.push_back(URLAndLabel{*url, *label});
    }
    if (pairs.empty()) return std::nullopt;
    return pairs;
}

void QuorvaneSwipeActionViewModel::getQuickActions(std::function<void(bool)> completion) {
    if (!quickActionService_) {
        completion(false);
        return;
    }
    // Weak, so that a pending fetch does not keep the model alive. It requires a model owned by a
    // shared_ptr; otherwise lock() fails and every answer ends in completion(false).
    std::weak_ptr<QuorvaneSwipeActionViewModel> weakSelf = weak_from_this();
    const bool useCache = loadingContext_ == LoadingContext::initialLoad;
    quickActionService_->fetchQuickActions(
        {objectType_}, pellimore::QuickActionRequestType::MasterLayout, useCache,
        [weakSelf, completion = std::move(completion)](
            platform::foundation::Result<pellimore::QuickActionFetchResult> result) mutable {
            auto self = weakSelf.lock();
            if (!self) return completion(false);
            if (result.isFailure()) {
                if (self->logger_) {
                    const auto& error = result.error();
                    self->logger_->log("Error getting quick actions: " + (error ? error->description() : std::string()),
                                       tessaline::LogLevel::error);
                }
                return completion(false);
            }
            auto& byObject = result.value().quickActions;
            const auto found = byObject.find(self->objectType_);
            // A successful answer without this object type counts as an empty list, which clears
            // the earlier actions and still completes with true.
            auto actions = found == byObject.end() ? std::vector<tessaline::QuickAction>{} : std::move(found->second);
            // The list reads the quick actions on the main thread; a cached answer may come on another thread.
            platform::dispatch::DispatchQueue::main()->async(
                [self, actions = std::move(actions), completion = std::move(completion)]() mutable {
                    self->storeQuickActions(std::move(actions));
                    completion(true);
                });
        });
}

void QuorvaneSwipeActionViewModel::storeQuickActions(std::vector<tessaline::QuickAction> actions) {
    DISPATCH_ASSERT_MAIN_THREAD();
    quickActions_ = std::move(actions);
    // Rebuilt together with quickActions_ and in the same order, so the record at index i always
    // describes the action at index i.
    quickActionRecords_.clear();
    for (const auto& action : quickActions_) quickActionRecords_.push_back(asRecord(action));
}

QuorvaneSwipeActionViewModel::ItemAction QuorvaneSwipeActionViewModel::itemAction() {
    // Captures copies instead of `this`, so a sheet may keep the closure and call it after the
    // model is gone.
    return [navigation = navigation_, objectType = objectType_](const std::string& actionName,
                                                                const std::string& recordId) {
        const auto pageReference = pellimore::createdStandardQuickActionJSON(actionName, objectType, recordId);
        if (!pageReference) return;
        const auto destination = tessaline::DestinationFactory::create(*pageReference, std::nullopt, std::nullopt);
        // The navigation may be null; the pick then has no effect.
        if (destination && navigation) navigation->go(*destination);
    };
}

}  // namespace ravensel
