// The runtime plugin's view provider: lets layout documents show the drafts UI's two components, the
// drafts list ("rvlp/draftList", a new drafts list model per node, loading at once) and the draft sync
// badge ("nolvaren/draftStatus", every badge over the one status model the plugin made).
//
// Thread safety: an immutable value; the view-provider registry asks it on the main thread.
#pragma once

#include "Nolvaren/Export.h"
#include "Ravensel/Providers/ViewProviders/RVLViewProvider.h"

#include <memory>

namespace nolvaren {

class DraftStatusViewModel;

class NOLVAREN_EXPORT NolvarenViewProvider final : public ravensel::RVLViewProvider {
public:
    explicit NolvarenViewProvider(std::shared_ptr<DraftStatusViewModel> draftStatusViewModel);

    // True exactly for "rvlp/draftList" and "nolvaren/draftStatus" (case-sensitive).
    bool canHandle(const std::string& definition) const override;

    // The node's component. A drafts list in a context without a platform API or a data provider, and any
    // other definition, is an empty view.
    platform::declarative::Element getView(const kestrimo::UVMView& model,
                                           const ravensel::ComponentContext& componentContext) const override;

    const std::shared_ptr<DraftStatusViewModel>& draftStatusViewModel() const { return draftStatusViewModel_; }

private:
    const std::shared_ptr<DraftStatusViewModel> draftStatusViewModel_;
};

}  // namespace nolvaren
