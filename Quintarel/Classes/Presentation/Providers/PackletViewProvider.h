// The offline plugin's view provider: renders the five offline components of layout documents
// ("packlet/objectList", "packlet/recordsList", "packlet/summary", "packlet/status",
// "packlet/searchList"). Every view that shows the primer's progress shares the provider's one primer
// view model, so all offline screens show the same state; the summary card makes its own, and every
// search list gets a new search model.
//
// A component whose context has no platform API, or one that lacks a part of RequiredAPI, renders as
// the empty view, silently.
//
// Thread safety: asked by the page host on the main thread; holds only the shared view model.
#pragma once

#include "Quintarel/Export.h"
#include "Ravensel/Providers/ViewProviders/RVLViewProvider.h"

#include <memory>

namespace quintarel {

class PrimerViewModel;

class QUINTAREL_EXPORT PackletViewProvider final : public ravensel::RVLViewProvider {
public:
    explicit PackletViewProvider(std::shared_ptr<PrimerViewModel> primerVM);

    // True exactly for the five offline definitions (exact text).
    bool canHandle(const std::string& definition) const override;
    platform::declarative::Element getView(const kestrimo::UVMView& model,
                                           const ravensel::ComponentContext& componentContext) const override;

    const std::shared_ptr<PrimerViewModel>& primerVM() const { return primerVM_; }

private:
    const std::shared_ptr<PrimerViewModel> primerVM_;
};

}  // namespace quintarel
