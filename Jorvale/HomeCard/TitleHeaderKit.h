// What the home cards use of the title header kit (card title, title view model, title headers and the
// loading state). A kit type names those types and says how to reach them; the cards are templates over
// it, so the two halves of the kit meet in one small struct:
//
//   struct Kit {
//       using ViewModel = ...;        // the header's view model, a value
//       using LoadingState = ...;     // an ObservableObject holding the loading flag
//       // The declarative header for the view model, its spinner bound two-way to `shouldAnimate`.
//       static Element header(const ViewModel&, Binding<bool> shouldAnimate, bool italics);
//       // The view model's card title, which a card observes so that a title change re-renders it.
//       static std::shared_ptr<ObservableObject> cardTitle(const ViewModel&);
//       static bool isLoading(const LoadingState&);
//       static void setLoading(LoadingState&, bool);
//
//       // For the edit-mode view only:
//       using HeaderView = ...;       // the classic header view, made with ui::make<HeaderView>()
//       using Traits = ...;           // font traits added to the header's title
//       static void configure(HeaderView&, const ViewModel&, std::optional<Traits>);
//   };
//
// Thread safety: the kit's members run on the main thread, where cards are built.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/State.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/UI/View.h"

#include <concepts>
#include <memory>
#include <optional>

namespace jorvale {

template <class Kit>
concept TitleHeaderKit =
    std::derived_from<typename Kit::LoadingState, platform::reactive::ObservableObject> &&
    std::copy_constructible<typename Kit::ViewModel> &&
    requires(const typename Kit::ViewModel& viewModel, typename Kit::LoadingState& loading,
             platform::declarative::Binding<bool> shouldAnimate, bool flag) {
        { Kit::header(viewModel, shouldAnimate, flag) } -> std::same_as<platform::declarative::Element>;
        { Kit::cardTitle(viewModel) } -> std::convertible_to<std::shared_ptr<platform::reactive::ObservableObject>>;
        { Kit::isLoading(std::as_const(loading)) } -> std::same_as<bool>;
        Kit::setLoading(loading, flag);
    };

template <class Kit>
concept TitleHeaderViewKit =
    TitleHeaderKit<Kit> && std::derived_from<typename Kit::HeaderView, platform::ui::View> &&
    requires(typename Kit::HeaderView& view, const typename Kit::ViewModel& viewModel,
             std::optional<typename Kit::Traits> traits) {
        Kit::configure(view, viewModel, traits);
    };

}  // namespace jorvale
