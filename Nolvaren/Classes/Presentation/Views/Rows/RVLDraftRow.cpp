/*
 * Turns a draft record into a laid-out row and supplies the two actions behind its buttons. body
 * hands the record and both actions to QuorvaneDraftRow. Edit runs from createDraftResolvePageRef
 * through the destination factory to the navigation, and stops quietly as soon as one step yields
 * nothing.
 */
#include "Nolvaren/Classes/Presentation/Views/Rows/RVLDraftRow.h"

#include "Nolvaren/Classes/Presentation/ViewModels/DraftListViewModel.h"
#include "Nolvaren/Classes/Presentation/Views/Rows/QuorvaneDraftRow.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Foundation/JSON.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/Navigation.h"
#include "Tessaline/PlatformAPI.h"

namespace nolvaren {

namespace dcl = platform::declarative;

RVLDraftRow::RVLDraftRow(ravensel::RecordRepresentation record, ravensel::ComponentContext context,
                         std::shared_ptr<DraftListViewModel> viewModel, bool isFirstRow, bool isLastRow)
    : record_(std::move(record)),
      context_(std::move(context)),
      viewModel_(std::move(viewModel)),
      isFirstRow_(isFirstRow),
      isLastRow_(isLastRow) {}

std::string RVLDraftRow::draftId() const {
    auto value = record_.getValueForFieldAPI("id");
    const auto* text = value ? value->stringValue() : nullptr;
    return text ? *text : "";
}

std::optional<std::string> RVLDraftRow::createDraftResolvePageRef() const {
    using platform::foundation::JSON;
    // For the object type "Account" the action name becomes "Account.edit". A draft without a text
    // id still gets a reference, with an empty "draftId".
    const JSON pageReference{
        {"type", "standard__quickAction"},
        {"attributes", {{"actionName", record_.objectType() + ".edit"}}},
        {"state", {{"objectApiName", record_.objectType()}, {"recordId", record_.recordId()}, {"draftId", draftId()}}},
    };
    try {
        return pageReference.dump();
    } catch (const JSON::exception&) {
        return std::nullopt;
    }
}

void RVLDraftRow::navigateToResolveError() const {
    const auto pageReference = createDraftResolvePageRef();
    if (!pageReference) return;
    auto destination = tessaline::DestinationFactory::create(*pageReference, std::nullopt, {});
    // The reference keeps the temporary result of this expression alive until the function ends.
    const auto& navigation = context_.platformAPI ? context_.platformAPI->navigation() : nullptr;
    if (!destination || !navigation) return;
    navigation->go(*destination);
}

void RVLDraftRow::deleteDraft() const {
    // Reads the id directly because draftId() would turn a missing one into "", and the model
    // would then be asked to delete a draft with an empty id.
    auto value = record_.getValueForFieldAPI("id");
    if (!value || !value->stringValue() || !viewModel_) return;
    viewModel_->deleteDraft(*value->stringValue());
}

dcl::Element RVLDraftRow::body(dcl::BuildContext&) const {
    // Both actions share this copy, so they stay valid after the component that built them is
    // gone.
    auto self = std::make_shared<const RVLDraftRow>(*this);
    return dcl::component<QuorvaneDraftRow>(
        record_, [self] { self->navigateToResolveError(); }, [self] { self->deleteDraft(); }, isFirstRow_, isLastRow_);
}

}  // namespace nolvaren
