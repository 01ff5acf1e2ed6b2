// The coordinator of one running transition (a navigation push or pop, a presentation or dismissal): what it moves from and to,
// whether it is animated or driven interactively by the user, and, once it has ended, whether it was
// cancelled. Controllers reach it through ViewController::transitionCoordinator() while the transition
// runs, typically from viewWillAppear or viewWillDisappear.
//
// animateAlongside runs its animation block at once, inside the transition's animation record (animated
// transitions; unanimated ones record nothing), and keeps the completion block until the transition ends,
// cancelled or not. The coordinator keeps the "from" and "to" controllers alive while it exists.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

class NavigationController;
class ViewController;
class Window;

namespace internal {
class ModalTransition;
}

enum class TransitionKey : uint8_t { from, to };

// What the blocks of animateAlongside are told about the transition.
class PLATFORM_UI_EXPORT TransitionCoordinatorContext {
public:
    virtual ~TransitionCoordinatorContext() = default;

    bool isAnimated() const { return animated_; }
    bool isInteractive() const { return interactive_; }
    // Whether the transition ended by going back to where it started (an interactive pop the user let go).
    bool isCancelled() const { return cancelled_; }
    std::shared_ptr<ViewController> viewController(TransitionKey key) const;

protected:
    TransitionCoordinatorContext(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to,
                                 bool animated, bool interactive);

    std::shared_ptr<ViewController> from_, to_;
    bool animated_, interactive_, cancelled_ = false;
};

class PLATFORM_UI_EXPORT TransitionCoordinator : public TransitionCoordinatorContext {
public:
    using Block = std::function<void(const TransitionCoordinatorContext& context)>;

    TransitionCoordinator(const TransitionCoordinator&) = delete;
    TransitionCoordinator& operator=(const TransitionCoordinator&) = delete;

    // Runs `animation` now and keeps `completion` for the end of the transition. Returns false, running
    // neither, when the transition has already ended.
    bool animateAlongside(Block animation, Block completion = {});

private:
    friend class NavigationController;
    friend class internal::ModalTransition;
    friend class Window;

    TransitionCoordinator(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to, bool animated,
                          bool interactive);
    // Ends the transition: the completions run, in the order they were given.
    void end(bool cancelled);

    uint64_t record_ = 0;  // the transition's animation record; 0 when unanimated
    bool ended_ = false;
    std::vector<Block> completions_;
};

}  // namespace platform::ui
