/*
 * Keeps an expanded element tree in step with its declaration, rebuilding only the places marked
 * dirty. A change marks a Boundary dirty and posts one render on the main queue; render then runs
 * passes until nothing mounted is dirty. A pass rebuilds its dirty boundaries parents first,
 * compares the old content with the new to find what left, and ends with the lifecycle, change and
 * presentation work. State that must outlive an element value sits in tracked records found by
 * identity key: an element names its record by slot, and the record points back at the element's
 * current address. Both links must be renewed whenever an element is replaced, because departures
 * are decided from them.
 */
#include "Platform/Declarative/Host.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Component.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Internal/ElementAccess.h"
#include "Platform/Declarative/Internal/HostCore.h"
#include "Platform/Declarative/Internal/Identity.h"
#include "Platform/Declarative/Internal/LazyRows.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Declarative/Transaction.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"

#include <algorithm>
#include <typeindex>
#include <cstdio>

namespace platform::declarative {

namespace internal {

namespace {

// Passes 0 to 15 run; if something is still dirty when the counter reaches 16, render reports a
// loop instead of starting another pass.
constexpr int kMaxPasses = 16;

// What an element's modifiers ask of the host, read in one pass: every element of every build asks.
struct ModifierNeeds {
    // A modifier that contextFor reads.
    bool changesContext = false;
    // onAppear, onDisappear, onChange, a task or a preference watcher (HostScreens.cpp).
    bool lifecycle = false;
    // A sheet, alert or confirmation dialog (HostPresentations.cpp).
    bool presentation = false;
};

ModifierNeeds needsOf(const Element& element) {
    ModifierNeeds needs;
    for (const Modifier& modifier : element.modifiers()) {
        // A flag only ever turns on, so once it is set the short-circuit skips its type tests for
        // the remaining modifiers.
        needs.changesContext = needs.changesContext || std::holds_alternative<Disabled>(modifier) ||
                               std::holds_alternative<ButtonStyleChoice>(modifier);
        needs.lifecycle = needs.lifecycle || std::holds_alternative<OnAppear>(modifier) ||
                          std::holds_alternative<OnDisappear>(modifier) || std::holds_alternative<OnChange>(modifier) ||
                          std::holds_alternative<Task>(modifier) || std::holds_alternative<OnPreferenceChange>(modifier);
        needs.presentation = needs.presentation || std::holds_alternative<Sheet>(modifier) ||
                             std::holds_alternative<Alert>(modifier) ||
                             std::holds_alternative<ConfirmationDialog>(modifier);
    }
    return needs;
}

// Navigation stacks and disclosure groups keep state of their own (HostScreens.cpp).
bool keepsScreenState(const Element& element) {
    return element.kind() == ElementKind::navigationStack || element.kind() == ElementKind::disclosureGroup;
}

// The context for an element's own content: `.disabled(true)` clears isEnabled; the innermost button style
// choice (the first declared) wins.
ExpansionContext contextFor(const Element& element, const ExpansionContext& inherited) {
    ExpansionContext context = inherited;
    // Walks from the outermost modifier inwards, so the first declared is written last. With style
    // A declared before style B, B is stored first and A then replaces it.
    for (auto it = element.modifiers().rbegin(); it != element.modifiers().rend(); ++it) {
        // `.disabled(false)` changes nothing here, so it cannot re-enable content under a disabled
        // ancestor. An environment that is already disabled is shared on, not copied again.
        if (const auto* disabled = std::get_if<Disabled>(&*it);
            disabled != nullptr && disabled->isDisabled && context.environment->isEnabled) {
            // The inherited environment is shared with siblings, so the change goes into a copy.
            // The copy has a new address, and canKeep compares addresses: components below are
            // built again each time this element is expanded.
            auto environment = std::make_shared<Environment>(*context.environment);
            environment->isEnabled = false;
            context.environment = std::move(environment);
        } else if (const auto* style = std::get_if<ButtonStyleChoice>(&*it)) {
            // A null custom style replaces an inherited one too; expand then treats the button as
            // having no style body.
            context.buttonStyle = style->custom;
        }
    }
    return context;
}

// Copies the actions out, so they can run later without the element. Empty functions are copied as
// well; runAll skips them.
template <class M>
void appendActions(const Element& element, std::vector<std::function<void()>>& into) {
    for (const M* modifier : element.modifiersOf<M>()) {
        into.push_back(modifier->action);
    }
}

// The lifecycle actions of type M in a tree, in tree order.
template <class M>
void collectActions(const Element& element, std::vector<std::function<void()>>& into) {
    // Parents come before their children, and siblings follow in order.
    appendActions<M>(element, into);
    for (const Element& child : element.children()) {
        collectActions<M>(child, into);
    }
}

// The body a custom button style draws around the boundary's label. The label is lent to the configuration
// and taken back, also when the style throws.
Element styledButtonBody(Boundary& boundary, ButtonRole role) {
    ButtonStyleConfiguration configuration{std::move(boundary.label), boundary.isPressed, role};
    // Declared after the configuration, so it is destroyed first and the label is still there to
    // move back. By then the returned body is already complete.
    struct GiveBack {
        Boundary& boundary;
        ButtonStyleConfiguration& configuration;
        ~GiveBack() { boundary.label = std::move(configuration.label); }
    } giveBack{boundary, configuration};
    return boundary.context.buttonStyle->makeBody(configuration);
}

void runAll(const std::vector<std::function<void()>>& actions) {
    for (const std::function<void()>& action : actions) {
        // Calling an empty std::function throws, which would also keep the actions after it from
        // running.
        if (action) {
            action();
        }
    }
}

}  // namespace

void Boundary::markDirty() { core.markDirty(*this); }

// Called while a body runs, to gather what this build observes. If the last build observed A and B
// and this one observes B and C, B's entry is moved over, C is subscribed, and A's entry is
// destroyed when build replaces the old set.
void Boundary::observe(std::shared_ptr<reactive::ObservableObject> object) {
    const reactive::ObservableObject* address = object.get();
    if (address == nullptr || nextObservations.count(address) > 0) {
        return;
    }
    if (auto kept = observations.find(address); kept != observations.end()) {
        // Extracting moves the map node itself, so the existing subscription carries on without a
        // gap or a second sink.
        nextObservations.insert(observations.extract(kept));
        return;
    }
    // The boundary owns the subscription, so a strong capture would be a cycle that keeps both
    // alive.
    auto subscription = object->objectWillChange().sink([weak = weak_from_this()](const std::monostate&) {
        // A model written on another queue (a shared progress object) is announced there: the owner is
        // marked dirty on the main queue, after the write.
        if (!dispatch::MainQueue::isMainThread()) {
            dispatch::DispatchQueue::main()->async([weak] {
                if (auto boundary = weak.lock()) {
                    boundary->markDirty();
                }
            });
            return;
        }
        if (auto boundary = weak.lock()) {
            boundary->markDirty();
        }
    });
    // The entry also holds the object, so its address cannot be reused by another object while it
    // serves as the key.
    nextObservations.emplace(address, Observation{std::move(object), std::move(subscription)});
}

HostCore::HostCore(Element root, Environment environment)
    : environment(std::move(environment)),
      root_(std::make_shared<Boundary>(*this, Boundary::Kind::root, std::string())),
      declaredRoot_(std::move(root)) {
    // Queued by hand because markDirty would post a render through weak_from_this, which is empty
    // until construction is over. No render is posted here; the first needs a call or a later
    // change.
    root_->dirty = true;
    dirty_.push_back(root_);
}

void HostCore::render() {
    DISPATCH_ASSERT_MAIN_THREAD();
    // A body or an action that calls render during a pass returns at once; the loop already
    // running picks up whatever it made dirty.
    if (rendering_) {
        return;
    }
    bool ranPass = false;
    {
        rendering_ = true;
        // Clears the flag on exceptions as well. If it stayed set, each later render would return
        // at the check above.
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{rendering_};
        // Actions run at the end of a pass may write state and mark places dirty again; those are
        // settled by further passes before render returns.
        for (int passes = 0; isDirty(); ++passes) {
            if (passes == kMaxPasses) {
                reportLoop();
                releaseReplaced();
                // A render that gives up leaves the pending animation in place and does not call
                // the observer.
                return;
            }
            runPass();
            ranPass = true;
        }
    }
    // rendering_ is false again from here on, so changes made by the observer post a new render.
    releaseReplaced();
    // A render without a pending animation leaves the previous lastAnimation_ in place.
    if (ranPass && pendingAnimation_) {
        lastAnimation_ = std::exchange(pendingAnimation_, std::nullopt);
    }
    if (ranPass && renderObserver) {
        renderObserver();
    }
}

void HostCore::releaseReplaced() {
    if (replaced_.inputs.empty() && replaced_.declared.empty()) {
        return;
    }
    // Moves the replaced values into a later main-queue task, so their destructors run there and
    // not within this render.
    auto replaced = std::make_shared<Replaced>(std::exchange(replaced_, Replaced{}));
    dispatch::DispatchQueue::main()->async([replaced]() mutable { replaced.reset(); });
}

bool HostCore::isDirty() const {
    // Being in the list is not enough: a listed boundary may since have been unmounted, or rebuilt
    // along with its parent.
    return std::any_of(dirty_.begin(), dirty_.end(),
                       [](const auto& boundary) { return boundary->dirty && boundary->mounted; });
}

void HostCore::setRoot(Element root) {
    DISPATCH_ASSERT_MAIN_THREAD();
    declaredRoot_ = std::move(root);
    markDirty(*root_);
}

void HostCore::environmentChanged() {
    DISPATCH_ASSERT_MAIN_THREAD();
    markDirty(*root_);
}

void HostCore::setVisible(bool visible) {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (visible == visible_) {
        return;
    }
    visible_ = visible;
    // Before the first render there is no tree to notify; the flag alone decides whether
    // finishPass runs the appear actions.
    if (!hasRendered()) {
        return;
    }
    // All actions are gathered before the first one runs, so an action that changes the tree
    // cannot disturb the walk.
    std::vector<std::function<void()>> actions;
    if (visible) {
        collectActions<OnAppear>(tree_, actions);
    } else {
        collectActions<OnDisappear>(tree_, actions);
        screens_.cancelAllTasks();
    }
    collectPresentationActions(visible, actions);
    runAll(actions);
    // Tasks start only after the appear actions have run. On hiding, they are cancelled before the
    // disappear actions run.
    if (visible) {
        tracked_.forEach([this](const Tracked& record) { screens_.startTasks(record.key, *record.element); });
    }
}

void HostCore::unmountAll() {
    DISPATCH_ASSERT_MAIN_THREAD();
    std::vector<std::function<void()>> actions;
    // A hidden host already ran its disappear actions in setVisible, so they are not run a second
    // time.
    if (visible_ && hasRendered()) {
        collectActions<OnDisappear>(tree_, actions);
        collectPresentationActions(false, actions);
    }
    runAll(actions);
    screens_.cancelAllTasks();
    tracked_.forEach([this](Tracked& record) {
        if (record.boundary != nullptr) {
            // Others may still hold this boundary; with mounted false, markDirty ignores any late
            // change.
            record.boundary->mounted = false;
        }
        cancelRemoteImage(record);
    });
    tracked_.clear();
    for (auto& [key, parked] : parked_) {
        if (parked.boundary != nullptr) {
            parked.boundary->mounted = false;
        }
    }
    parked_.clear();
    representables_ = 0;
    dirty_.clear();
    closeAllPresentations();
}

int HostCore::bodyCount(const std::string& key) const {
    const Tracked* record = tracked_.find(key);
    return record == nullptr || record->boundary == nullptr ? 0 : record->boundary->bodyCount;
}

void HostCore::setPressed(const std::string& key, bool pressed) {
    DISPATCH_ASSERT_MAIN_THREAD();
    Tracked* record = tracked_.find(key);
    // Only styled buttons keep a pressed state. Unknown keys, other kinds and unchanged values
    // cause no rebuild.
    if (record == nullptr || record->boundary == nullptr || record->boundary->kind != Boundary::Kind::styledButton ||
        record->boundary->isPressed == pressed) {
        return;
    }
    record->boundary->isPressed = pressed;
    markDirty(*record->boundary);
}

// Records the change and defers the work. The animation is taken even when the boundary is already
// dirty, so the latest transaction with one wins. While a render is running nothing is posted,
// because its loop checks for dirty places again.
void HostCore::markDirty(Boundary& boundary) {
    if (!boundary.mounted) {
        return;
    }
    if (auto animation = internal::currentTransactionAnimation()) {
        pendingAnimation_ = animation;
    }
    if (!boundary.dirty) {
        boundary.dirty = true;
        dirty_.push_back(boundary.shared_from_this());
    }
    if (!rendering_) {
        postRender();
    }
}

void HostCore::postRender() {
    // Ten changes in one turn of the main queue post one render, not ten.
    if (renderPosted_) {
        return;
    }
    renderPosted_ = true;
    dispatch::DispatchQueue::main()->async([weak = weak_from_this()] {
        if (auto core = weak.lock()) {
            // Cleared before rendering, so a change made after the passes, such as by the render
            // observer, can post again.
            core->renderPosted_ = false;
            core->render();
        }
    });
}

void HostCore::runPass() {
    Pass pass;
    pass.number = ++passNumber_;
    std::vector<std::shared_ptr<Boundary>> roots;
    // Takes the list, so places marked during this pass go into the next one. The shared pointers
    // keep each boundary alive even if its record is erased meanwhile.
    roots.swap(dirty_);
    // Keys sort parents before their descendants, so each dirty place not inside another is rebuilt first.
    std::sort(roots.begin(), roots.end(), [](const auto& a, const auto& b) { return a->key < b->key; });
    for (const std::shared_ptr<Boundary>& boundary : roots) {
        // A dirty component inside a rebuilt one was normally built with it or has left, and is
        // skipped. If a component between the two was kept, the inner one was not reached and is
        // rebuilt here on its own.
        if (boundary->mounted && boundary->dirty && boundary->builtInPass != pass.number) {
            rebuild(*boundary, pass);
        }
    }
    finishPass(pass);
    // Comes last because finishPass still reads the erased flag of records that left during the
    // pass.
    tracked_.release();
}

void HostCore::rebuild(Boundary& boundary, Pass& pass) {
    // The old content stays alive until the build is done: kept subtrees move from it, and what is left in
    // it has left the tree.
    std::vector<Element> old;
    uint32_t oldFirstIndex = 0;
    if (boundary.kind == Boundary::Kind::root) {
        if (hasRendered()) {
            old.push_back(std::move(tree_));
        }
    } else {
        // Moving the vector hands over its buffer, so the old children keep their addresses, which
        // collectDepartures compares with record->element.
        old = std::move(ElementAccess::children(*boundary.element));
        ElementAccess::children(*boundary.element).clear();
        oldFirstIndex = ElementAccess::firstChildIndex(*boundary.element);
    }
    build(boundary, pass);
    // Departures are collected in full before depart erases any record, so the walk sees the
    // records as the build left them.
    std::vector<Departure> departures;
    const Tracked* window = boundary.kind == Boundary::Kind::window ? tracked_.find(boundary.key) : nullptr;
    if (window != nullptr) {
        collectWindowDepartures(old, oldFirstIndex, *window, pass, departures);
    } else {
        for (const Element& element : old) {
            collectDepartures(element, pass, DepartureMode{}, departures);
        }
    }
    depart(departures, pass);
}

// Finds records the build did not reach. The children of a kept component were moved out of its
// old element, so the walk does not meet them and they stay, although their seenInPass is old.
void HostCore::collectDepartures(const Element& old, const Pass& pass, const DepartureMode& mode,
                                 std::vector<Departure>& into) {
    Tracked* record = tracked_.at(ElementAccess::trackedSlot(old));
    // A slot whose record moved on (its element is elsewhere now) or was reused says nothing of this one.
    if (record != nullptr && record->seenInPass != pass.number && record->element == &old && !record->erased) {
        Departure departure{record, {}, mode};
        appendActions<OnDisappear>(old, departure.onDisappear);
        into.push_back(std::move(departure));
    }
    // This window is still in the tree under a new element, so its old rows are judged against its
    // current record. Returning here keeps them from being walked a second time.
    if (record != nullptr && record->seenInPass == pass.number && !mode.parks && record->boundary != nullptr &&
        record->boundary->kind == Boundary::Kind::window && record->element != &old) {
        collectWindowDepartures(old.children(), ElementAccess::firstChildIndex(old), *record, pass, into);
        return;
    }
    for (const Element& child : old.children()) {
        collectDepartures(child, pass, mode, into);
    }
}

void HostCore::depart(std::vector<Departure>& departures, Pass& pass) {
    for (Departure& departure : departures) {
        Tracked& record = *departure.record;
        // The record may have been erased since it was collected; without this check its counts
        // would drop and its actions run twice.
        if (record.erased) {
            continue;
        }
        if (record.boundary != nullptr) {
            record.boundary->mounted = false;
            if (record.boundary->kind == Boundary::Kind::window) {
                dropParked(record.key, nullptr);
            }
        }
        cancelRemoteImage(record);
        if (record.representable) {
            --representables_;
        }
        // Parked state is kept for expand to restore if the key arrives again; otherwise the
        // screen state for the key is forgotten.
        if (departure.mode.parks) {
            park(departure);
        } else {
            screens_.forget(record.key);
        }
        record.erased = true;
        tracked_.erase(record);
        for (auto& action : departure.onDisappear) {
            pass.disappearActions.push_back(std::move(action));
        }
    }
}

void HostCore::build(Boundary& boundary, Pass& pass) {
    if (boundary.kind == Boundary::Kind::root) {
        boundary.dirty = false;
        boundary.builtInPass = pass.number;
        // Expansion changes the tree in place, so it works on a copy and the declaration stays
        // unexpanded for the next root build.
        tree_ = declaredRoot_;
        rootKey_ = rootSegment(tree_);
        KeyPath key(rootKey_);
        // Each root build makes a new environment object. Its address differs from the one
        // components hold, so canKeep refuses them and a changed environment reaches their bodies.
        expand(tree_, key, ExpansionContext{std::make_shared<const Environment>(environment), nullptr}, pass, nullptr);
        return;
    }
    KeyPath key(boundary.key);
    if (boundary.kind == Boundary::Kind::window) {
        // A window rebuilt by itself still has the rows it had. When a parent hands over new ones,
        // expand sets the flag and calls the other overload, which leaves it set.
        boundary.window->dataChanged = false;
    }
    build(boundary, key, pass);
}

void HostCore::build(Boundary& boundary, KeyPath& key, Pass& pass) {
    // Cleared before the body runs, so a body that marks its own boundary dirty gets another pass
    // instead of losing the change.
    boundary.dirty = false;
    boundary.builtInPass = pass.number;
    if (boundary.kind == Boundary::Kind::presentation) {
        buildPresentation(boundary, key, pass);
        return;
    }
    if (boundary.kind == Boundary::Kind::window) {
        buildWindow(boundary, key, pass);
        return;
    }
    Element& element = *boundary.element;
    Element content;
    ++boundary.bodyCount;
    if (boundary.kind == Boundary::Kind::component) {
        boundary.nextObservations.clear();
        // Keeps the built component alive, as canKeep compares the next declaration with it.
        boundary.builtFrom = element.spec<ComponentSpec>().component;
        BuildContext context(boundary, *boundary.context.environment);
        content = boundary.builtFrom->body(context);
        // Whatever this body did not observe again is dropped here.
        boundary.observations = std::move(boundary.nextObservations);
        boundary.nextObservations.clear();
    } else {
        content = styledButtonBody(boundary, element.spec<ButtonSpec>().role);
    }
    std::vector<Element>& children = ElementAccess::children(element);
    children.clear();
    children.push_back(std::move(content));
    expandChildren(element, key, boundary.context, pass);
}

std::shared_ptr<Boundary> HostCore::boundaryFor(Tracked& record, Boundary::Kind kind) {
    // Reusing the boundary carries the pressed state, observations and body count over to the new
    // element. A change of kind starts afresh, and the old boundary is unmounted so that late
    // changes to it are ignored.
    if (record.boundary != nullptr && record.boundary->kind == kind) {
        return record.boundary;
    }
    if (record.boundary != nullptr) {
        record.boundary->mounted = false;
    }
    record.boundary = std::make_shared<Boundary>(*this, kind, record.key);
    return record.boundary;
}

// Decides whether an already expanded body can stand for a new declaration. The context is
// compared by pointer, not by value. An element at the same address has no separate old subtree to
// take over, so it is built again.
bool HostCore::canKeep(const Boundary& boundary, const Element& element, const ExpansionContext& context) {
    if (boundary.dirty || boundary.builtFrom == nullptr || boundary.element == nullptr ||
        boundary.element == &element || boundary.context.environment != context.environment ||
        boundary.context.buttonStyle != context.buttonStyle) {
        return false;
    }
    const ComponentSpec& spec = element.spec<ComponentSpec>();
    if (spec.component == boundary.builtFrom) {
        return true;
    }
    // The type is compared first, so hasSameInputs only ever receives a component of its own
    // dynamic type.
    return spec.type == std::type_index(typeid(*boundary.builtFrom)) &&
           spec.component->hasSameInputs(*boundary.builtFrom);
}

// Expands one element in place. Plain elements go straight to their children; the rest get a
// record, and components, styled buttons and windows also get a boundary that can later be rebuilt
// alone.
void HostCore::expand(Element& element, KeyPath& key, const ExpansionContext& inherited, Pass& pass,
                      const Element* parent) {
    const ModifierNeeds needs = needsOf(element);
    // Most elements pass their context on unchanged; only those that change it get a copy.
    std::optional<ExpansionContext> own;
    if (needs.changesContext) {
        own = contextFor(element, inherited);
    }
    const ExpansionContext& context = own ? *own : inherited;
    const bool isComponent = element.kind() == ElementKind::component;
    const bool isStyledButton = element.kind() == ElementKind::button && context.buttonStyle != nullptr;
    const bool isWindow = cutsRows(element, parent, context);
    const bool isRepresentable = element.kind() == ElementKind::representable;
    prepareChildren(element, key.text(), context);
    if (!isComponent && !isStyledButton && !isWindow && !isRepresentable && !needs.lifecycle &&
        !keepsScreenState(element) && !needs.presentation && !isRemoteImage(element)) {
        ElementAccess::setTrackedSlot(element, 0);
        expandChildren(element, key, context, pass);
        return;
    }
    auto [record, arrived] = tracked_.findOrInsert(key);
    ElementAccess::setTrackedSlot(element, record->slot);
    // The element is a new value at a new address. Without these two updates collectDepartures
    // would take the record for one that left.
    record->element = &element;
    record->seenInPass = pass.number;
    (arrived ? pass.arrived : pass.persisting).push_back(record);
    if (arrived && !parked_.empty()) {
        unpark(*record);
    }
    // Counted on arrival only, to match the single decrement in depart.
    if (arrived && isRepresentable) {
        record->representable = true;
        ++representables_;
    }
    trackScreenElement(element, key.text());
    if (needs.presentation) {
        pass.presenters.push_back(record);
    }
    if (isRemoteImage(element)) {
        mountRemoteImage(*record, context);
    }
    if (!isComponent && !isStyledButton && !isWindow) {
        // The same key may have been a styled button or a window before; its old boundary must not
        // trigger rebuilds any more.
        if (record->boundary != nullptr) {
            record->boundary->mounted = false;
            record->boundary = nullptr;
        }
        expandChildren(element, key, context, pass);
        return;
    }
    const Boundary::Kind kind = isComponent ? Boundary::Kind::component
                                : isWindow  ? Boundary::Kind::window
                                            : Boundary::Kind::styledButton;
    std::shared_ptr<Boundary> boundary = boundaryFor(*record, kind);
    if (isComponent && canKeep(*boundary, element, context)) {
        // Takes over the expanded children without running the body. The vector's buffer moves
        // whole, so the records below still point at valid elements.
        ElementAccess::children(element) = std::move(ElementAccess::children(*boundary->element));
        ElementAccess::children(*boundary->element).clear();
        boundary->element = &element;
        return;
    }
    boundary->element = &element;
    boundary->context = context;
    if (isStyledButton) {
        // The build below replaces the declared label with the style's body: the label moves into the boundary.
        std::vector<Element>& children = ElementAccess::children(element);
        boundary->label = children.empty() ? Element() : std::move(children.front());
    }
    if (isWindow) {
        if (boundary->window == nullptr) {
            boundary->window = std::make_unique<WindowState>();
        }
        // The previous rows are set aside for releaseReplaced instead of being destroyed during
        // the build.
        if (!boundary->window->declared.empty()) {
            replaced_.declared.push_back(std::move(boundary->window->declared));
        }
        boundary->window->declared = std::move(ElementAccess::children(element));
        ElementAccess::children(element).clear();
        boundary->window->dataChanged = true;
    }
    build(*boundary, key, pass);
}

void HostCore::expandChildren(Element& element, KeyPath& key, const ExpansionContext& context, Pass& pass) {
    std::vector<Element>& children = ElementAccess::children(element);
    if (children.empty()) {
        return;
    }
    if (element.kind() == ElementKind::navigationStack) {
        expandStack(element, key, context, pass);
        return;
    }
    // Must come before the loop: records store the addresses of these children, so the vector may
    // not change size once expansion has begun.
    spliceRows(children);
    SegmentWriter segments(element, true);
    for (size_t index = 0; index < children.size(); ++index) {
        // One key buffer serves the whole descent; pop restores the parent's prefix before the
        // next sibling.
        const KeyPath::Mark mark = key.push(segments, index);
        expand(children[index], key, context, pass, &element);
        key.pop(mark);
    }
}

void HostCore::finishPass(Pass& pass) {
    std::vector<std::function<void()>> appearActions;
    std::vector<std::function<void()>> changeActions;
    for (Tracked* record : pass.arrived) {
        if (record->erased) {
            continue;
        }
        appendActions<OnAppear>(*record->element, appearActions);
        // The first values are only stored, so onChange does not run for an element that has just
        // arrived.
        for (const OnChange* change : record->element->modifiersOf<OnChange>()) {
            record->onChangeValues.push_back(change->value);
        }
    }
    for (Tracked* record : pass.persisting) {
        if (record->erased) {
            continue;
        }
        const std::vector<const OnChange*> changes = record->element->modifiersOf<OnChange>();
        for (size_t index = 0; index < changes.size(); ++index) {
            // Modifiers are matched by position. Stored values 1, 2 against new values 1, 3 run
            // only the second action, with 3; a position without a stored value is just recorded.
            if (index < record->onChangeValues.size() && !(record->onChangeValues[index] == changes[index]->value)) {
                changeActions.push_back([action = changes[index]->action, value = changes[index]->value] {
                    if (action) {
                        action(value);
                    }
                });
            }
        }
        record->onChangeValues.clear();
        for (const OnChange* change : changes) {
            record->onChangeValues.push_back(change->value);
        }
    }
    // A hidden host skips these, but change actions below still run. Elements that arrive while
    // hidden get onAppear from setVisible, which walks the whole tree.
    if (visible_) {
        runAll(pass.disappearActions);
        runAll(appearActions);
    }
    finishScreens(pass);
    runAll(changeActions);
    reconcilePresentations(pass);
    deliverPreferences();
}

void HostCore::reportLoop() {
    std::string keys;
    for (const auto& boundary : dirty_) {
        if (boundary->dirty && boundary->mounted) {
            keys += keys.empty() ? "" : ", ";
            keys += boundary->key.empty() ? "(root)" : boundary->key;
        }
    }
    const std::string message =
        "declarative render loop: still dirty after " + std::to_string(kMaxPasses) + " passes: " + keys;
#ifndef NDEBUG
    // The dirty marks survive the throw, so isDirty stays true.
    throw RenderLoopError(message);
#else
    if (!loopReported_) {
        loopReported_ = true;
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    // The flags must be cleared along with the list: markDirty queues only boundaries that are not
    // yet dirty, so a flag left set would shut its boundary out of later renders.
    for (const auto& boundary : dirty_) {
        boundary->dirty = false;
    }
    dirty_.clear();
#endif
}

}  // namespace internal

Host::Host(Element root, Environment environment)
    : core_(std::make_shared<internal::HostCore>(std::move(root), std::move(environment))) {
    DISPATCH_ASSERT_MAIN_THREAD();
}

// Disappear actions run here while the core still exists. Posted renders hold only weak references
// and do nothing once it is gone.
Host::~Host() { core_->unmountAll(); }

void Host::render() { core_->render(); }
bool Host::isDirty() const { return core_->isDirty(); }
void Host::setRoot(Element root) { core_->setRoot(std::move(root)); }
// Writing through this reference marks nothing dirty; environmentChanged must follow for the tree
// to be rebuilt with the new values.
Environment& Host::environment() { return core_->environment; }
void Host::environmentChanged() { core_->environmentChanged(); }
void Host::setVisible(bool visible) { core_->setVisible(visible); }
bool Host::isVisible() const { return core_->isVisible(); }
void Host::setRenderObserver(std::function<void()> observer) { core_->renderObserver = std::move(observer); }
const Element& Host::tree() const { return core_->tree(); }
int Host::bodyCount(const IdentityPath& component) const { return core_->bodyCount(component.toString()); }
std::optional<AnimationSpec> Host::lastAnimation() const { return core_->lastAnimation(); }

}  // namespace platform::declarative
