// Slides the profile drawer in from the left edge (ease-in) or back out to the left (ease-out) over 0.2
// seconds. Opening adds the drawer's view to the container and moves it from one drawer-width left of the
// edge to its final frame; closing moves it from where it is to one drawer-width left of the edge. The
// transition is reported completed with the animation's own finished flag.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Transitioning.h"
#include "Wendrith/Export.h"

#include <cstdint>
#include <memory>

namespace wendrith {

enum class TransitionDirection : uint8_t { open, close };

class WENDRITH_EXPORT OfflineDrawerAnimationController : public platform::ui::AnimatedTransitioning {
public:
    explicit OfflineDrawerAnimationController(TransitionDirection direction) : direction_(direction) {}

    TransitionDirection direction() const { return direction_; }

    // 0.2 seconds, whatever the context.
    platform::ui::Seconds transitionDuration(const platform::ui::TransitionContext* context) const override;
    // Without a drawer controller in the context (the "to" one when opening, the "from" one when closing)
    // the transition is completed at once, unfinished, so it never stays open.
    void animateTransition(std::shared_ptr<platform::ui::TransitionContext> context) override;

private:
    TransitionDirection direction_;
};

}  // namespace wendrith
