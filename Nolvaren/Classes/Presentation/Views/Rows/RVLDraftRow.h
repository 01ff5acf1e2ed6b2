// Adapts one draft row record to the draft row layout: Edit opens the draft's record in its edit quick
// action ("standard__quickAction", "<Type>.edit") through the context's navigation; Undo asks the list
// model to delete the draft.
//
// Thread safety: an immutable value; its body and actions run on the main thread.
#pragma once

#include "Nolvaren/Export.h"
#include "Platform/Declarative/Component.h"
#include "Ravensel/Mapper/ComponentContext.h"
#include "Ravensel/Providers/DataProvider/Models/RecordRepresentation.h"

#include <memory>
#include <optional>
#include <string>

namespace nolvaren {

class DraftListViewModel;

class NOLVAREN_EXPORT RVLDraftRow final : public platform::declarative::Component {
public:
    RVLDraftRow(ravensel::RecordRepresentation record, ravensel::ComponentContext context,
                std::shared_ptr<DraftListViewModel> viewModel, bool isFirstRow, bool isLastRow);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // The edit page reference as JSON text: type "standard__quickAction", attributes {"actionName":
    // "<Type>.edit"}, state {"objectApiName", "recordId", "draftId"}.
    std::optional<std::string> createDraftResolvePageRef() const;
    // Edit: sends the edit page reference to the context's navigation; nothing without one.
    void navigateToResolveError() const;
    // Undo: deletes the draft whose id the record's "id" holds; nothing when it holds no text.
    void deleteDraft() const;

private:
    std::string draftId() const;

    ravensel::RecordRepresentation record_;
    ravensel::ComponentContext context_;
    std::shared_ptr<DraftListViewModel> viewModel_;
    bool isFirstRow_;
    bool isLastRow_;
};

}  // namespace nolvaren
