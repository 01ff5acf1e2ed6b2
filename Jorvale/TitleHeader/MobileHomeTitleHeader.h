// The declarative card header: the name pill (14-point semibold text in the foreground colour, white when
// there is none, on a rounded rectangle of radius 4 in the background colour, hugging its text, marked as
// a header for assistive technology) and, when the card has a title as the body is built, a row 16 points
// below: the title (italic when asked), a flexible space and a spinner bound to shouldAnimate.
//
// The header reads the title when its body is built and does not observe the holder: a containing view
// that observes the CardTitle rebuilds it when the title changes.
//
// Thread safety: a value; bodies are built on the main thread.
#pragma once

#include "Jorvale/Export.h"
#include "Jorvale/TitleHeader/TitleViewModel.h"
#include "Platform/Declarative/Component.h"
#include "Platform/Declarative/State.h"

namespace jorvale {

class JORVALE_EXPORT MobileHomeTitleHeader final : public platform::declarative::Component {
public:
    MobileHomeTitleHeader(TitleViewModel viewModel, platform::declarative::Binding<bool> shouldAnimate, bool italics);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const TitleViewModel viewModel;
    platform::declarative::Binding<bool> shouldAnimate;
    bool italics;
};

}  // namespace jorvale
