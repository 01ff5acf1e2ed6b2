/*
 * Carries a record from a layout node to a displayable card through a chain of callbacks. The
 * node's texts are read up front, the record request starts on a global queue, its callback asks
 * for the object's description, and the last callback hands both results to the main queue, where
 * the published fields change. Until then the results travel only as captured values, so the steps
 * share no mutable state. Each step captures a strong reference to the model, which keeps it alive
 * until the chain ends.
 */
#include "Ravensel/RVLComponents/ViewModels/RVLRecordDisplayViewModel.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Ravensel/Providers/DataProvider/DataProvider.h"
#include "Ravensel/Utilities/NodeProperties.h"

namespace ravensel {

namespace {

namespace dispatch = platform::dispatch;

// The node's "fields" when it is a list of texts, else empty.
std::vector<std::string> fieldList(const kestrimo::FreeJSONObject& properties) {
    const auto found = properties.find("fields");
    if (found == properties.end() || found->second.arrayValue() == nullptr) return {};
    std::vector<std::string> fields;
    for (const auto& value : *found->second.arrayValue()) {
        // One entry that is not text discards the whole list, so ["Name", 5] gives no fields
        // rather than just "Name".
        if (value.stringValue() == nullptr) return {};
        fields.push_back(*value.stringValue());
    }
    return fields;
}

// The text under `key`, the empty text when it holds anything else; nothing when `key` is missing.
std::optional<std::string> textEntry(const kestrimo::FreeJSONObject& fields, const std::string& key) {
    const auto found = fields.find(key);
    if (found == fields.end()) return std::nullopt;
    const auto* text = found->second.stringValue();
    return text ? *text : std::string();
}

// The qualified key wins as soon as it exists: with the object type "Account", an "Account.Name"
// holding a number gives an empty title, and "name" is not tried.
std::string fetchedTitle(const RecordRepresentation& record, const std::string& objectType) {
    if (auto title = textEntry(record.fields(), objectType + ".Name")) return *title;
    return textEntry(record.fields(), "name").value_or("");
}

}  // namespace

std::shared_ptr<RVLRecordDisplayViewModel> RVLRecordDisplayViewModel::make(const kestrimo::UVMView& model,
                                                                           const ComponentContext& context) {
    auto recordId = textProperty(model.properties, "recordId");
    auto objectType = textProperty(model.properties, "objectApiName");
    if (!recordId || !objectType) return nullptr;
    auto viewModel = std::shared_ptr<RVLRecordDisplayViewModel>(new RVLRecordDisplayViewModel(context.dataProvider));
    // The shared pointer must exist before this call because getRecord uses shared_from_this;
    // starting the fetch in the constructor would throw.
    viewModel->getRecord(std::move(*recordId), std::move(*objectType), fieldList(model.properties));
    return viewModel;
}

RVLRecordDisplayViewModel::RVLRecordDisplayViewModel(std::shared_ptr<DataProvider> dataProvider)
    : dataProvider(std::move(dataProvider)) {}

RVLRecordDisplayViewModel::RVLRecordDisplayViewModel(const RecordRepresentation& given) {
    record = given;
    loadingState = LoadingState::complete;
    quorvaneRecordDisplayViewModel_ = QuorvaneRecordDisplayViewModel{
        given.fields(), given.objectType(), textEntry(given.fields(), "Name").value_or(""), given.iconUrl(),
        given.iconColor()};
}

void RVLRecordDisplayViewModel::getRecord(std::string recordId, std::string objectType,
                                          std::vector<std::string> fields) {
    auto self = shared_from_this();
    if (!dataProvider) {
        // Publishing is queued even though nothing is fetched, so a caller on the main thread gets
        // a model still in `loading` and sees the state change in a later block.
        dispatch::DispatchQueue::main()->async(
            [self, objectType] { self->publish(objectType, std::nullopt, std::nullopt, LoadingState::complete); });
        return;
    }
    dispatch::DispatchQueue::global(dispatch::QualityOfService::userInitiated)
        ->async([self, recordId = std::move(recordId), objectType = std::move(objectType),
                 fields = std::move(fields)] {
            // The data provider pointer is const, so this queue can read it without synchronising
            // with the main thread.
            self->dataProvider->record(objectType, recordId, fields, RavenselCachePolicy::cacheAndNetwork,
                                       std::nullopt, [self, objectType](auto result) {
                                           std::optional<RecordRepresentation> fetched;
                                           // A failure leaves this empty and the chain goes on, so
                                           // the object's description is requested even when there
                                           // is no record to show.
                                           if (result.isSuccess()) fetched = std::move(result).value();
                                           self->fetchObjectInfo(objectType, std::move(fetched));
                                       });
        });
}

void RVLRecordDisplayViewModel::fetchObjectInfo(std::string objectType, std::optional<RecordRepresentation> fetched) {
    auto self = shared_from_this();
    dataProvider->objectInfo(
        objectType, RavenselCachePolicy::cacheAndNetwork, std::nullopt,
        [self, objectType, fetched = std::move(fetched)](platform::foundation::Result<ObjectRepresentation> result) {
            std::optional<ObjectRepresentation> object;
            if (result.isSuccess()) object = result.value();
            // The record alone decides the outcome; a failed description leaves `object` empty and
            // costs the card its icon.
            const auto state = fetched ? LoadingState::complete : LoadingState::error;
            dispatch::DispatchQueue::main()->async([self, objectType, fetched, object, state] {
                self->publish(objectType, fetched, object, state);
            });
        });
}

void RVLRecordDisplayViewModel::publish(std::string objectType, std::optional<RecordRepresentation> fetched,
                                        std::optional<ObjectRepresentation> object, LoadingState state) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // The card is assigned before the state, so an observer that sees `complete` after a
    // successful fetch finds the card already there.
    if (fetched) {
        quorvaneRecordDisplayViewModel_ = QuorvaneRecordDisplayViewModel{
            fetched->fields(), objectType, fetchedTitle(*fetched, objectType),
            object ? std::optional(object->theme().iconUrl()) : std::nullopt,
            object ? std::optional(object->theme().iconColor()) : std::nullopt};
    }
    loadingState = state;
}

}  // namespace ravensel
