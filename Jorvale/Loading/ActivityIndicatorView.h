// A declarative spinner: the platform activity indicator (zero frame, default style), turning and shown
// while the bound flag holds, stopped and hidden otherwise. Each build of the element updates it: at once
// on the main thread, else queued on the main queue (keeping the indicator alive until it runs).
//
// Thread safety: a value; bodies are built on the main thread.
#pragma once

#include "Jorvale/Export.h"
#include "Platform/Declarative/Component.h"
#include "Platform/Declarative/State.h"

namespace jorvale {

class JORVALE_EXPORT ActivityIndicatorView final : public platform::declarative::Component {
public:
    explicit ActivityIndicatorView(platform::declarative::Binding<bool> shouldAnimate);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    platform::declarative::Binding<bool> shouldAnimate_;
};

}  // namespace jorvale
