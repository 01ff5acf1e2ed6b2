// The UI-kit card shown in edit mode, laid out by the kit's layout "MobileHomeCardEditModeView"
// (MobileHomeCardEditModeViewBase): the classic title header inside a content view that fills the view.
// Made with ui::make<MobileHomeCardEditModeView<Kit>>(), or with a view model, which then configures the
// header without traits.
//
// Thread safety: main thread only, like every view.
#pragma once

#include "Jorvale/Export.h"
#include "Jorvale/HomeCard/MobileHomeCardEditModeViewBase.h"
#include "Jorvale/HomeCard/StandardTitleHeaderKit.h"

#include <memory>
#include <optional>
#include <utility>

namespace jorvale {

template <TitleHeaderViewKit Kit = StandardTitleHeaderKit>
class MobileHomeCardEditModeView final : public MobileHomeCardEditModeViewBase {
public:
    using ViewModel = typename Kit::ViewModel;
    using HeaderView = typename Kit::HeaderView;

    MobileHomeCardEditModeView() = default;
    explicit MobileHomeCardEditModeView(ViewModel viewModel) : initialViewModel_(std::move(viewModel)) {}

    void didInit() override {
        MobileHomeCardEditModeViewBase::didInit();
        if (initialViewModel_) configure(std::exchange(initialViewModel_, std::nullopt), std::nullopt);
    }

    // The header connected by the layout; none once it is gone.
    std::shared_ptr<HeaderView> titleHeaderView() const { return std::static_pointer_cast<HeaderView>(titleHeader()); }

    // Passes the view model and traits to the header; without a view model (or a header) does nothing.
    void configure(const std::optional<ViewModel>& viewModel, std::optional<typename Kit::Traits> traits) {
        auto header = titleHeaderView();
        if (viewModel && header) Kit::configure(*header, *viewModel, std::move(traits));
    }

protected:
    std::shared_ptr<platform::ui::View> makeTitleHeaderView() const override {
        return platform::ui::make<HeaderView>();
    }

private:
    std::optional<ViewModel> initialViewModel_;
};

}  // namespace jorvale
