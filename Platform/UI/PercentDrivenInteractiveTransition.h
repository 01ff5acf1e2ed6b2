// An interaction controller driven by a percentage, typically from a pan gesture: update() reports the
// progress, finish() completes the transition and cancel() undoes it. Before startInteractiveTransition
// (and after the end) the calls only record the percentage.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/Transitioning.h"

#include <memory>

namespace platform::ui {

class PLATFORM_UI_EXPORT PercentDrivenInteractiveTransition : public InteractiveTransitioning {
public:
    void startInteractiveTransition(std::shared_ptr<TransitionContext> context) override;
    // Clamped to 0...1.
    void update(double percent);
    void finish();
    void cancel();
    double percentComplete() const { return percent_; }

private:
    // Ends the transition begun last, once.
    void end(bool completed);

    std::shared_ptr<TransitionContext> context_;
    double percent_ = 0;
};

}  // namespace platform::ui
