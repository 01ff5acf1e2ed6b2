/*
 * Loads a record page's draft errors across several threads and decodes them. getDraftErrors()
 * moves to a background queue, readQueue() asks for the draft manager and then for its queue, and
 * the items return to the main queue, where parseDraftErrors() picks the record's edit and the
 * result is published. Decoding needs no model state: the helpers throw on the first shape fault,
 * decodeDraftErrorBody() turns the exception into text, and parseErrors() logs that text.
 */
#include "Nolvaren/Classes/Presentation/NolvarenViewModel.h"

#include "Dastrel/Sources/Core/DraftManagerProtocol.h"
#include "Dastrel/Sources/Core/DraftManagerState.h"
#include "Gallowin/Domain/Service/GallowinRequesting.h"
#include "Nolvaren/Classes/NolvarenLogger.h"
#include "Nolvaren/Classes/Presentation/NolvarenViewModelError.h"
#include "Pellimore/Services/QuickActionService/PageReferenceQuickAction.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Foundation/JSON.h"
#include "Ravensel/Utilities/RVLUtilities.h"
#include "Tessaline/ServiceProvider.h"

#include <stdexcept>

namespace nolvaren {

using platform::foundation::JSON;

namespace {

// Thrown while decoding; its text is the decoding failure's description.
class BodyShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Returns a reference into `object`, so the parsed document must outlive it. A key whose value is
// null counts as present and is left to the caller's type check.
const JSON& requiredMember(const JSON& object, const char* key) {
    if (!object.is_object() || !object.contains(key)) throw BodyShapeError(std::string("missing key \"") + key + "\"");
    return object.at(key);
}

// A missing key and a null both give no value; any other value that is not text, such as a number,
// throws.
std::optional<std::string> optionalErrorText(const JSON& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::nullopt;
    if (!found->is_string()) throw BodyShapeError(std::string("\"") + key + "\" is not text");
    return found->get<std::string>();
}

// The required "message" is looked up first, which also proves that the item is an object before
// the optional keys are read.
NolvarenViewModel::DraftErrorItem decodeErrorItem(const JSON& item) {
    const auto& message = requiredMember(item, "message");
    if (!message.is_string()) throw BodyShapeError("\"message\" is not text");
    return {optionalErrorText(item, "field"), optionalErrorText(item, "fieldLabel"), message.get<std::string>()};
}

// One bad item throws and discards the whole list, while an empty array is valid and gives an
// empty list.
std::vector<NolvarenViewModel::DraftErrorItem> decodeErrorItems(const JSON& array, const char* what) {
    if (!array.is_array()) throw BodyShapeError(std::string(what) + " is not an array");
    std::vector<NolvarenViewModel::DraftErrorItem> items;
    for (const auto& item : array) items.push_back(decodeErrorItem(item));
    return items;
}

NolvarenViewModel::DraftErrorEnvelope decodeEnvelope(const JSON& envelope) {
    const auto& output = requiredMember(envelope, "output");
    NolvarenViewModel::DraftErrorEnvelope decoded;
    decoded.output.errors = decodeErrorItems(requiredMember(output, "errors"), "\"errors\"");
    const auto& fieldErrors = requiredMember(output, "fieldErrors");
    if (!fieldErrors.is_object()) throw BodyShapeError("\"fieldErrors\" is not an object");
    for (const auto& [field, items] : fieldErrors.items()) {
        // Pairs in a vector keep the order of iteration, which parseErrors() later uses as display
        // order.
        decoded.output.fieldErrors.emplace_back(field, decodeErrorItems(items, "a field's errors"));
    }
    return decoded;
}

void logLoadFailure(const platform::foundation::Error& error) {
    NolvarenLogger::log(error.description(), tessaline::LogLevel::error);
}

}  // namespace

NolvarenViewModel::NolvarenViewModel(std::shared_ptr<tessaline::ServiceProvider> serviceProvider,
                                     tessaline::PageReference pageRef)
    : serviceProvider_(std::move(serviceProvider)), pageRef_(std::move(pageRef)) {}

std::variant<std::vector<NolvarenViewModel::DraftErrorEnvelope>, std::string> NolvarenViewModel::decodeDraftErrorBody(
    std::string_view body) {
    // Malformed JSON and shape faults both arrive as std::exception, so the caller gets their text
    // through the variant and no partial envelopes.
    try {
        const auto json = platform::foundation::parseJSONOrThrow(body);
        if (!json.is_array()) throw BodyShapeError("the body is not an array");
        std::vector<DraftErrorEnvelope> envelopes;
        for (const auto& envelope : json) envelopes.push_back(decodeEnvelope(envelope));
        return envelopes;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

std::vector<std::string> NolvarenViewModel::parseErrors(std::string_view body) {
    auto decoded = decodeDraftErrorBody(body);
    if (auto* failure = std::get_if<std::string>(&decoded)) {
        NolvarenLogger::log("====> NolvarenViewModel Unable to decode DraftErrorEnvelope: " + *failure,
                            tessaline::LogLevel::error);
        return {};
    }
    std::vector<std::string> messages;
    auto add = [&](const std::vector<DraftErrorItem>& items) {
        for (const auto& item : items) messages.push_back(ravensel::RVLUtilities::parseSpecial(item.message));
    };
    // Each envelope gives its record errors first, then its field errors; duplicates stay. With
    // "errors" holding A and "fieldErrors" holding B under one field, the result is A, B.
    for (const auto& envelope : std::get<std::vector<DraftErrorEnvelope>>(decoded)) {
        add(envelope.output.errors);
        for (const auto& [field, items] : envelope.output.fieldErrors) add(items);
    }
    return messages;
}

std::vector<std::string> NolvarenViewModel::parseDraftErrors(const std::vector<dastrel::DraftQueueItem>& items) const {
    const auto recordId = pellimore::recordId(pageRef_);
    // Without this return an empty id could match a queued edit that has no target, since two
    // empty optionals compare equal.
    if (!recordId) return {};
    auto found = std::find_if(items.begin(), items.end(),
                              [&](const dastrel::DraftQueueItem& item) { return item.targetId == recordId; });
    // Only the first match counts: if it carries no error body, later edits of the same record are
    // not looked at.
    if (found == items.end() || !found->error || !found->error->bodyString) return {};
    return parseErrors(*found->error->bodyString);
}

void NolvarenViewModel::getDraftErrors() {
    DISPATCH_ASSERT_MAIN_THREAD();
    // The strong pointer keeps the model alive until readQueue() has run. It needs an existing
    // std::shared_ptr owner; otherwise shared_from_this() throws.
    auto self = shared_from_this();
    platform::dispatch::DispatchQueue::global(platform::dispatch::QualityOfService::userInitiated)->async([self] {
        self->readQueue();
    });
}

void NolvarenViewModel::readQueue() {
    auto requesting =
        serviceProvider_ ? serviceProvider_->service<gallowin::GallowinRequesting>({"GallowinManager", 1}) : nullptr;
    if (!requesting) {
        logLoadFailure(NolvarenViewModelError::vsdkServiceNotAvailable());
        return;
    }
    // The model is held weakly while the manager is being fetched, so a closed page can be
    // released during the wait.
    std::weak_ptr<NolvarenViewModel> weak = weak_from_this();
    requesting->requestDraftManager([weak](std::shared_ptr<dastrel::DraftManagerProtocol> manager,
                                           platform::foundation::ErrorPtr error) {
        auto self = weak.lock();
        // A model that is already gone ends the load here too, with the same log line as a missing
        // manager.
        if (error || !manager || !self) {
            logLoadFailure(NolvarenViewModelError::draftManagerNotAvailable());
            return;
        }
        // From here the callback holds the model strongly, so it lives until the queue has been
        // delivered and the result published.
        manager->getQueue([self](platform::foundation::Result<dastrel::DraftManagerState> result) {
            if (result.isFailure()) {
                logLoadFailure(NolvarenViewModelError::draftQueueNotAvailable(result.error()));
                return;
            }
            // The items are copied into the block because it runs after this callback has
            // returned. Parsing happens on the main queue as well.
            platform::dispatch::DispatchQueue::main()->async([self, items = result.value().items] {
                self->draftErrors.set(self->parseDraftErrors(items));
            });
        });
    });
}

}  // namespace nolvaren
