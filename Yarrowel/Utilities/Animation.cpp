/*
 * Plays a list of spring animations in order by letting the completion of each step start the step
 * at the next index, until the index reaches the list's size.
 */
#include "Yarrowel/Utilities/Animation.h"

#include "Platform/UI/Animation.h"
#include "Platform/UI/View.h"

#include <memory>

namespace yarrowel {

namespace ui = platform::ui;

namespace {

void runFrom(std::shared_ptr<ui::View> view, std::shared_ptr<std::vector<Animation>> animations, size_t index) {
    if (index >= animations->size()) return;
    const Animation& step = (*animations)[index];
    ui::animateSpring(ui::Seconds{step.duration}, ui::Seconds{step.delay}, ui::Spring{step.dampingRatio, step.velocity},
                      ui::AnimationOptions::none, step.animationBlock, [view, animations, index](bool) {
                          // The bool is ignored, so the chain continues whatever it reports; an
                          // empty completion block is skipped.
                          if (const auto& completion = (*animations)[index].completionBlock) completion();
                          runFrom(view, animations, index + 1);
                      });
}

}  // namespace

void animateSequence(ui::View& view, std::vector<Animation> animations) {
    runFrom(view.shared_from_this(), std::make_shared<std::vector<Animation>>(std::move(animations)), 0);
}

}  // namespace yarrowel
