// The record page of a quick action: the hybrid page fills the screen, and while the record's first
// queued edit has errors a red drawer sits on the bottom edge. Collapsed it shows one header line
// ("Errors in this record" and Show) with the space under the page kept free; expanded it rises to show
// every message. Creating the view starts the model's one load.
//
// Identifiers: "draft_error_drawer", "draft_error_toggle" (the Show/Hide button), "draft_error_row".
//
// Thread safety: made and rendered on the main thread.
#pragma once

#include "Nolvaren/Classes/Presentation/NolvarenViewControllerWrapper.h"
#include "Nolvaren/Classes/Presentation/NolvarenViewModel.h"
#include "Nolvaren/Export.h"
#include "Platform/Declarative/Component.h"
#include "Platform/UI/Color.h"

#include <memory>

namespace nolvaren {

class NOLVAREN_EXPORT NolvarenView final : public platform::declarative::Component {
public:
    static constexpr double COLLAPSED_HEIGHT = 38;
    static constexpr double CONTENT_SPACING = 6;
    static constexpr double BOTTOM_BUFFER = 40;
    static constexpr double FONT_SIZE = 16;
    static const platform::ui::Color& ERROR_COLOR();

    // Calls viewModel->getDraftErrors() once.
    NolvarenView(std::shared_ptr<NolvarenViewControllerWrapper> vsdkView, std::shared_ptr<NolvarenViewModel> viewModel);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // The drawer's downward offset: the bottom inset while expanded; while collapsed, far enough that only
    // the header stays on screen.
    static double drawerOffset(bool expanded, double listHeight, double bottomBuffer);

private:
    std::shared_ptr<NolvarenViewControllerWrapper> vsdkView_;
    std::shared_ptr<NolvarenViewModel> viewModel_;
};

}  // namespace nolvaren
