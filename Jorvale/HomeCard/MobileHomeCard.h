// A home card in the declarative framework: the title header above the card body, in a leading-aligned
// vertical stack (spacing 0) that takes the width offered and exactly the height its header and body
// need. The header is inset 16 on every edge, its spinner bound two-way to the loading state's flag (the
// header may write it), its title upright. The body is a CardBody made from the content on every build.
//
// The card observes the loading state and the view model's card title, keeping both alive, and is built
// again on each change of either; the host owns and changes them (on the main thread).
//
// Thread safety: a value; bodies are built on the main thread.
#pragma once

#include "Jorvale/Export.h"
#include "Jorvale/HomeCard/CardBody.h"
#include "Jorvale/HomeCard/StandardTitleHeaderKit.h"
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Component.h"

#include <memory>
#include <string>
#include <utility>

namespace jorvale {

// The card's layout: `header` inset 16 above `body`, fixed to its ideal height only.
JORVALE_EXPORT platform::declarative::Element homeCardLayout(platform::declarative::Element header,
                                                             platform::declarative::Element body);

template <CardContent Body, TitleHeaderKit Kit = StandardTitleHeaderKit>
class MobileHomeCard final : public platform::declarative::Component {
public:
    using ViewModel = typename Kit::ViewModel;
    using LoadingState = typename Kit::LoadingState;

    // REQUIRES: loadingIndicatorState is not null.
    MobileHomeCard(Body cardBody, ViewModel titleViewModel, std::shared_ptr<LoadingState> loadingIndicatorState)
        : cardBody_(std::move(cardBody)),
          titleViewModel_(std::move(titleViewModel)),
          loadingState_(std::move(loadingIndicatorState)),
          cardTitle_(Kit::cardTitle(titleViewModel_)) {}

    const Body& cardBody() const { return cardBody_; }
    const ViewModel& titleViewModel() const { return titleViewModel_; }

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override {
        ctx.observe(loadingState_);
        ctx.observe(cardTitle_);
        return homeCardLayout(Kit::header(titleViewModel_, loadingBinding(), false),
                              platform::declarative::component<CardBody<Body>>(cardBody_));
    }
    std::string debugName() const override { return "MobileHomeCard"; }

private:
    platform::declarative::Binding<bool> loadingBinding() const {
        return platform::declarative::Binding<bool>([state = loadingState_] { return Kit::isLoading(*state); },
                                                    [state = loadingState_](bool loading) {
                                                        Kit::setLoading(*state, loading);
                                                    });
    }

    Body cardBody_;
    ViewModel titleViewModel_;
    std::shared_ptr<LoadingState> loadingState_;
    std::shared_ptr<platform::reactive::ObservableObject> cardTitle_;
};

}  // namespace jorvale
