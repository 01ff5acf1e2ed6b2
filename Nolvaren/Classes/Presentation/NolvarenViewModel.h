// The record page's draft errors: once per page it asks the runtime service manager for the draft
// manager, reads the draft queue, takes the first queued edit of the page's record and publishes the
// messages of its error body as plain text, in display order. An empty list means no drawer.
//
// A page without a record id shows no errors (the queue's first edit without target belongs to no
// page). A failed load is logged once and leaves the list as it was; a body that cannot be decoded is
// logged and gives the empty list.
//
// Ownership: held by std::shared_ptr (the record page); the draft manager's callback holds it weakly.
//
// Thread safety: getDraftErrors() on the main queue; the load runs on a background queue and the
// callbacks' threads; `draftErrors` is written on the main queue only.
#pragma once

#include "Nolvaren/Export.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"
#include "Tessaline/PageReference.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace dastrel {
struct DraftQueueItem;
}
namespace tessaline {
class ServiceProvider;
}

namespace nolvaren {

class NOLVAREN_EXPORT NolvarenViewModel : public platform::reactive::ObservableObject,
                                          public std::enable_shared_from_this<NolvarenViewModel> {
public:
    // One error of the body: only the message is shown.
    struct DraftErrorItem {
        std::optional<std::string> field;
        std::optional<std::string> fieldLabel;
        std::string message;
    };
    // "errors" of the record, then "fieldErrors" by field, in the order the body lists the fields.
    struct DraftErrors {
        std::vector<DraftErrorItem> errors;
        std::vector<std::pair<std::string, std::vector<DraftErrorItem>>> fieldErrors;
    };
    struct DraftErrorEnvelope {
        DraftErrors output;
    };

    NolvarenViewModel(std::shared_ptr<tessaline::ServiceProvider> serviceProvider, tessaline::PageReference pageRef);

    platform::reactive::Published<std::vector<std::string>> draftErrors{*this, {}};

    // Starts the load and returns at once; the result arrives through `draftErrors`.
    // REQUIRES: the main queue; the model is owned by a std::shared_ptr.
    void getDraftErrors();

    // The envelopes of a draft's error body, or the decoder's description of why it cannot be read: it
    // must be a JSON array of {"output": {"errors": [item], "fieldErrors": {field: [item]}}}, each item
    // with a text "message"; "field" and "fieldLabel" may be text, null or missing; other keys are ignored.
    static std::variant<std::vector<DraftErrorEnvelope>, std::string> decodeDraftErrorBody(std::string_view body);
    // The plain-text messages of `body` in display order; empty (logged) when it cannot be decoded.
    static std::vector<std::string> parseErrors(std::string_view body);
    // The messages of the page record's first queued edit; empty when there is none, it has no error body,
    // or the page has no record id.
    std::vector<std::string> parseDraftErrors(const std::vector<dastrel::DraftQueueItem>& items) const;

private:
    void readQueue();

    const std::shared_ptr<tessaline::ServiceProvider> serviceProvider_;
    const tessaline::PageReference pageRef_;
};

}  // namespace nolvaren
