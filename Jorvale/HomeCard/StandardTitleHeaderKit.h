// The kit's own title header types as one TitleHeaderKit: the declarative MobileHomeTitleHeader over a
// TitleViewModel, its card title, LoadingIndicatorState, and the classic MobileHomeTitleHeaderView. The
// home cards use it unless a caller names another kit.
//
// Thread safety: as TitleHeaderKit says (main thread).
#pragma once

#include "Jorvale/HomeCard/TitleHeaderKit.h"
#include "Jorvale/Loading/LoadingIndicatorState.h"
#include "Jorvale/TitleHeader/MobileHomeTitleHeader.h"
#include "Jorvale/TitleHeader/MobileHomeTitleHeaderView.h"
#include "Jorvale/TitleHeader/TitleViewModel.h"
#include "Platform/Declarative/Builders.h"

#include <memory>
#include <optional>

namespace jorvale {

struct StandardTitleHeaderKit {
    using ViewModel = TitleViewModel;
    using LoadingState = LoadingIndicatorState;
    using HeaderView = MobileHomeTitleHeaderView;
    using Traits = platform::ui::SymbolicTraits;

    static platform::declarative::Element header(const TitleViewModel& viewModel,
                                                 platform::declarative::Binding<bool> shouldAnimate, bool italics) {
        return platform::declarative::component<MobileHomeTitleHeader>(viewModel, std::move(shouldAnimate), italics);
    }
    static std::shared_ptr<platform::reactive::ObservableObject> cardTitle(const TitleViewModel& viewModel) {
        return viewModel.cardTitle();
    }
    static bool isLoading(const LoadingIndicatorState& state) { return state.isLoading.get(); }
    static void setLoading(LoadingIndicatorState& state, bool loading) { state.isLoading = loading; }
    static void configure(MobileHomeTitleHeaderView& view, const TitleViewModel& viewModel,
                          std::optional<platform::ui::SymbolicTraits> traits) {
        view.configure(viewModel, traits);
    }
};

static_assert(TitleHeaderViewKit<StandardTitleHeaderKit>);

}  // namespace jorvale
