/*
 * Turns a layout node's definition name into the matching drafts component. canHandle() and
 * getView() compare against the same two constants, so a new component needs a branch in both.
 * List nodes each get their own model, while status nodes share the one passed to the constructor.
 */
#include "Nolvaren/Classes/Presentation/Providers/NolvarenViewProvider.h"

#include "Nolvaren/Classes/Presentation/ViewModels/DraftListViewModel.h"
#include "Nolvaren/Classes/Presentation/ViewModels/DraftStatusViewModel.h"
#include "Nolvaren/Classes/Presentation/Views/DraftStatusView.h"
#include "Nolvaren/Classes/Presentation/Views/Lists/RVLPluginDraftList.h"
#include "Platform/Declarative/Builders.h"

namespace nolvaren {

namespace {

constexpr const char* kDraftListDefinition = "rvlp/draftList";
constexpr const char* kDraftStatusDefinition = "nolvaren/draftStatus";

}  // namespace

NolvarenViewProvider::NolvarenViewProvider(std::shared_ptr<DraftStatusViewModel> draftStatusViewModel)
    : draftStatusViewModel_(std::move(draftStatusViewModel)) {}

bool NolvarenViewProvider::canHandle(const std::string& definition) const {
    return definition == kDraftListDefinition || definition == kDraftStatusDefinition;
}

platform::declarative::Element NolvarenViewProvider::getView(const kestrimo::UVMView& model,
                                                             const ravensel::ComponentContext& componentContext) const {
    if (model.definition == kDraftListDefinition) {
        // Checked before the model is created, so an incomplete context starts no load.
        if (!componentContext.platformAPI || !componentContext.dataProvider) return {};
        auto viewModel = DraftListViewModel::create(componentContext.platformAPI, componentContext.dataProvider);
        auto list = platform::declarative::component<RVLPluginDraftList>(model, componentContext, viewModel);
        // The load starts once the list component has been built over the model, so the component
        // is already attached to it when rows arrive.
        viewModel->getDraftRows();
        return list;
    }
    if (model.definition == kDraftStatusDefinition)
        return platform::declarative::component<DraftStatusView>(draftStatusViewModel_, componentContext);
    return {};
}

}  // namespace nolvaren
