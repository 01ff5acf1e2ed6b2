// Keeps one declarative tree alive: expands components, keeps state per identity, observes objects and sends
// lifecycle events at fixed points of a render. Nothing is built until the first render().
//
// Rules of a render:
// 1. Identity (IdentityPath.h): state, observation and lifecycle events follow it.
// 2. Dirty: never built, a state slot written, an observed object sent will-change, a new root, a changed
//    environment. A write outside a render marks the owner dirty and posts one render to the main queue,
//    however many writes come before it runs; drivers render after each interaction.
// 3. A pass rebuilds each dirty component not inside another dirty one, top-down, and every component inside
//    the result whose inputs changed. Equality skip: a component that is not dirty, is built with the same
//    environment and button style as last time, and whose value is the one it was last built from or has
//    the same inputs (Component::hasSameInputs) keeps its subtree as it was; its body does not run.
// 4. Then, in order: onDisappear for identities that left (old tree order), their state dropped (kept for
//    rows that scrolled out, rule 7) and their tasks cancelled; onAppear for arrivals (parent before
//    child), then for a screen that a pop revealed; the starts of the arrivals' tasks posted (Task.h);
//    onChange where the value differs from the previous build's (never at first mount), once, with the new
//    value; preferences reduced and onPreferenceChange (PreferenceKey.h).
// 5. Writes during 3 and 4 start another pass. More than 16 passes is a loop: builds without NDEBUG throw
//    RenderLoopError naming the dirty identities; release builds log once and stop.
// 6. Presentations, after the events of 4: a sheet, alert or dialog whose flag turned false (or whose owner
//    left) closes: its content disappears, then a sheet's onDismiss runs, once. One whose flag turned true
//    opens and is built in the next pass; from anywhere but the top layer (the tree when nothing is open,
//    else the topmost presentation's content) it is refused: its flag goes back to false and a sheet's
//    onDismiss runs. Closing by the driver sets the flag false and closes in the next render.
// 7. Lazy containers (Lists.h): a list, a form, or a lazy stack that is a scroll view's content builds only
//    the rows of its window (visible plus one window of overscan) from the viewport and its scroll offset.
//    Scrolling rebuilds the container alone: rows that scroll in arrive, rows that scroll out leave (rule
//    4) and their identities keep their state until they come back or the container no longer declares them.
//    When the owner declares the rows again, rows made on demand with an input (Lists.h, ForEachSpec) that is
//    equal to the one of the row built at the same place are not made again: the built row is kept. The rows
//    declared before and the inputs of rows no longer built are let go of in a later turn of the main queue,
//    after the render (for a long list they may be the last owners of its old records).
// Lifecycle events are sent only while the host is visible (the default).
//
// Thread safety: main thread only; every member asserts it in builds without NDEBUG.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/Environment.h"
#include "Platform/Declarative/Export.h"
#include "Platform/Declarative/IdentityPath.h"
#include "Platform/Declarative/ModifierValues.h"
#include "Platform/Declarative/PresentationValues.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace platform::declarative {

namespace internal {
class HostCore;
struct HostAccess;
}  // namespace internal

// A render that does not settle (a body that writes state on every build).
class PLATFORM_DECLARATIVE_EXPORT RenderLoopError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class PLATFORM_DECLARATIVE_EXPORT Host {
public:
    explicit Host(Element root, Environment environment = {});
    // onDisappear for everything mounted (when visible), then all state is dropped.
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Runs passes until nothing is dirty; cheap when clean.
    void render();
    bool isDirty() const;
    // A new root value; identities that persist keep their state.
    void setRoot(Element root);
    Environment& environment();
    // Rebuilds everything below the root with the present environment.
    void environmentChanged();
    // false: onDisappear for every mounted element; true: onAppear again. Before the first render it only
    // decides whether the first render sends onAppear.
    void setVisible(bool visible);
    bool isVisible() const;
    // Runs `observer` after every render that ran a pass, outside the render (a hosting view places the
    // views of representables); writes it makes start a new render as any write does.
    void setRenderObserver(std::function<void()> observer);

    // The expanded tree: component elements stay as boundaries with one child, their body; a button drawn by
    // a custom style has the style's body as its child. Empty before the first render.
    const Element& tree() const;
    // How often that component's body ran while mounted; 0 when it is not mounted.
    int bodyCount(const IdentityPath& component) const;
    // The animation of the last render caused by changes inside withAnimation (Transaction.h); none before.
    std::optional<AnimationSpec> lastAnimation() const;
    // Open sheets, alerts and dialogs, outermost first.
    std::vector<PresentationInfo> presentations() const;

private:
    friend struct internal::HostAccess;

    std::shared_ptr<internal::HostCore> core_;
};

}  // namespace platform::declarative
