// The drafts list page component ("rvlp/draftList"): loading placeholders while the model loads, then one
// row per draft, or the empty state when there is none. Creating it starts the model's first load.
//
// Thread safety: an immutable value; its body runs on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Nolvaren/Export.h"
#include "Platform/Declarative/Component.h"
#include "Platform/UI/Color.h"
#include "Ravensel/Mapper/ComponentContext.h"

#include <memory>

namespace nolvaren {

class DraftListViewModel;

class NOLVAREN_EXPORT RVLPluginDraftList final : public platform::declarative::Component {
public:
    RVLPluginDraftList(kestrimo::UVMView model, ravensel::ComponentContext context,
                       std::shared_ptr<DraftListViewModel> viewModel);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    platform::declarative::Element loading() const;
    platform::declarative::Element draftsList() const;
    platform::declarative::Element emptyState() const;

    kestrimo::UVMView model_;
    ravensel::ComponentContext context_;
    std::shared_ptr<DraftListViewModel> viewModel_;
    platform::ui::Color backgroundColor_;
};

}  // namespace nolvaren
