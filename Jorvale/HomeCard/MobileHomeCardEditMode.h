// A home card while the user rearranges or configures the home screen: only its title header, inset 16
// at the top, with the given italics and the spinner bound to a constant false; the stack is inset 16
// leading and trailing.
//
// Thread safety: a value; bodies are built on the main thread.
#pragma once

#include "Jorvale/Export.h"
#include "Jorvale/HomeCard/StandardTitleHeaderKit.h"
#include "Platform/Declarative/Component.h"

#include <string>
#include <utility>

namespace jorvale {

// The edit-mode layout around `header`.
JORVALE_EXPORT platform::declarative::Element homeCardEditModeLayout(platform::declarative::Element header);

template <TitleHeaderKit Kit = StandardTitleHeaderKit>
class MobileHomeCardEditMode final : public platform::declarative::Component {
public:
    using ViewModel = typename Kit::ViewModel;

    MobileHomeCardEditMode(ViewModel titleViewModel, bool italics)
        : italics_(italics), titleViewModel_(std::move(titleViewModel)) {}

    const ViewModel& titleViewModel() const { return titleViewModel_; }

    platform::declarative::Element body(platform::declarative::BuildContext&) const override {
        return homeCardEditModeLayout(
            Kit::header(titleViewModel_, platform::declarative::Binding<bool>::constant(false), italics_));
    }
    std::string debugName() const override { return "MobileHomeCardEditMode"; }

private:
    bool italics_;
    ViewModel titleViewModel_;
};

}  // namespace jorvale
