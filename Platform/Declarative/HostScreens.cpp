// The host's part for navigation stacks, disclosure groups, geometry readers, tasks and preferences.
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Internal/ElementAccess.h"
#include "Platform/Declarative/Internal/HostCore.h"
#include "Platform/Declarative/Internal/Identity.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Dispatch/QueueAssertion.h"

#include <algorithm>
#include <iterator>

namespace platform::declarative::internal {

namespace {

// The lifecycle actions of type M in a subtree, in tree order.
template <class M>
void subtreeActions(const Element& element, std::vector<std::function<void()>>& into) {
    // An element's own actions go in before those of its children, so a parent's action runs
    // before its child's. They are stored as copies, so the list stays usable if running one
    // changes the tree.
    for (const M* modifier : element.modifiersOf<M>()) {
        into.push_back(modifier->action);
    }
    for (const Element& child : element.children()) {
        subtreeActions<M>(child, into);
    }
}

void runEach(const std::vector<std::function<void()>>& actions) {
    for (const std::function<void()>& action : actions) {
        // An empty std::function throws when called, and a modifier may carry one.
        if (action) {
            action();
        }
    }
}

// Reduces the preferences that one watcher sees below an element into `value` (the default while none is
// reported). One reducer per watcher and render.
class PreferenceReducer {
public:
    // Keeps references only, so the watcher and the insets must outlive the reducer;
    // deliverPreferences uses it as a temporary within one statement.
    PreferenceReducer(const HostCore& core, const OnPreferenceChange& watcher, const ui::EdgeInsets& safeArea)
        : core_(core), watcher_(watcher), safeArea_(safeArea) {}

    // An element of the host's tree: children first, then its own modifiers in declaration order.
    void reduceMounted(const Element& element, const std::string& key, AnyValue& value) const {
        // Segments and children run in parallel by index, and the child key has to match the one
        // used at expansion, or measuredSize finds no recorded size for that child.
        const std::vector<std::string> segments = childSegments(element);
        for (size_t index = 0; index < segments.size(); ++index) {
            reduceMounted(element.children()[index], childKey(key, segments[index]), value);
        }
        reduceModifiers(element, core_.measuredSize(key, element), value);
    }

private:
    // Content of a background or overlay, which the host does not expand: it has its owner's size.
    void reduceDetached(const Element& element, ui::Size ownerSize, AnyValue& value) const {
        // Nothing has built this reader's content yet, so it is built here just to read its
        // preferences, then dropped.
        if (element.kind() == ElementKind::geometryReader) {
            const auto& content = element.spec<GeometryReaderSpec>().content;
            if (content) {
                reduceDetached(content(GeometryProxy{ownerSize, safeArea_}), ownerSize, value);
            }
        }
        for (const Element& child : element.children()) {
            reduceDetached(child, ownerSize, value);
        }
        reduceModifiers(element, ownerSize, value);
    }

    // Declaration order decides the order of folding, and a background or overlay is folded in at
    // its own place among the modifiers. With a default of 0 and a summing reduce, reports of 3
    // and 5 give 3, then 8; the default is replaced by the first report, not added to it.
    void reduceModifiers(const Element& element, ui::Size size, AnyValue& value) const {
        for (const Modifier& modifier : element.modifiers()) {
            if (const auto* preference = std::get_if<Preference>(&modifier)) {
                if (preference->key != watcher_.key) {
                    continue;
                }
                if (seen_) {
                    watcher_.reduce(value, preference->value);
                } else {
                    value = preference->value;
                    seen_ = true;
                }
            } else if (const auto* background = std::get_if<Background>(&modifier)) {
                reduceDetached(background->content, size, value);
            } else if (const auto* overlay = std::get_if<Overlay>(&modifier)) {
                reduceDetached(overlay->content, size, value);
            }
        }
    }

    const HostCore& core_;
    const OnPreferenceChange& watcher_;
    const ui::EdgeInsets& safeArea_;
    // The first reported value is taken as it is; reduce folds in each later one.
    mutable bool seen_ = false;
};

}  // namespace

// Replaces or trims the declared children according to state held in screens_. Pushed screens are
// appended, so the element must come in with its declared children only; a second call on the same
// stack element would add them twice.
void HostCore::prepareChildren(Element& element, const std::string& key, const ExpansionContext& context) {
    std::vector<Element>& children = ElementAccess::children(element);
    switch (element.kind()) {
        case ElementKind::navigationStack:
            for (const Element& screen : screens_.pushed(key)) {
                children.push_back(screen);
            }
            break;
        case ElementKind::disclosureGroup:
            // Child 0 stays in either state; the others are removed while the group is collapsed.
            if (children.size() > 1 && !screens_.isExpanded(key, element.spec<DisclosureSpec>().initiallyExpanded)) {
                children.erase(children.begin() + 1, children.end());
            }
            break;
        case ElementKind::geometryReader:
            if (const auto& content = element.spec<GeometryReaderSpec>().content) {
                children.clear();
                children.push_back(
                    content(GeometryProxy{measuredSize(key, element), context.environment->safeAreaInsets}));
            }
            break;
        default: break;
    }
}

// Only the key is remembered, and nothing here takes it out again; deliverPreferences skips keys
// that are no longer tracked.
void HostCore::trackScreenElement(const Element& element, const std::string& key) {
    if (element.modifier<OnPreferenceChange>() != nullptr) {
        screens_.preferenceWatchers().insert(key);
    }
}

// Walks up the key one segment at a time until a tracked record has a boundary: "a/b/c", then
// "a/b", then "a". If none is found, the root is marked, so a change is not lost even for an
// unknown key.
void HostCore::markOwnerDirty(const std::string& key) {
    std::string at = key;
    while (true) {
        if (const Tracked* record = tracked_.find(at); record != nullptr && record->boundary != nullptr) {
            markDirty(*record->boundary);
            return;
        }
        const size_t slash = at.rfind('/');
        if (slash == std::string::npos) {
            break;
        }
        at.resize(slash);
    }
    markDirty(*root_);
}

void HostCore::push(const std::string& stackKey, Element screen) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const Tracked* stack = tracked_.find(stackKey);
    // The last child is the top screen as last built. Its onDisappear actions run at once, before
    // the new screen is stored, and only while the host is visible.
    if (stack != nullptr && visible_ && !stack->element->children().empty()) {
        std::vector<std::function<void()>> covered;
        subtreeActions<OnDisappear>(stack->element->children().back(), covered);
        runEach(covered);
    }
    screens_.push(stackKey, std::move(screen));
    markOwnerDirty(stackKey);
}

bool HostCore::pop(const std::string& stackKey) {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (!screens_.pop(stackKey)) {
        return false;
    }
    // The pass number lets finishScreens hold back the onAppear until a later pass has built the
    // stack without the popped screen.
    revealed_.emplace_back(stackKey, passNumber_);
    markOwnerDirty(stackKey);
    return true;
}

// The index counts the stack's children, where 0 is the root screen, which cannot be popped.
// Pushed screens are counted from 0, hence the minus one: child 2 is pushed screen 1.
void HostCore::popTo(const std::string& stackKey, size_t index) {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (index == 0 || !screens_.popTo(stackKey, index - 1)) {
        return;
    }
    revealed_.emplace_back(stackKey, passNumber_);
    markOwnerDirty(stackKey);
}

void HostCore::expandStack(Element& element, KeyPath& key, const ExpansionContext& context, Pass& pass) {
    SegmentWriter segments(element, true);
    std::vector<Element>& children = ElementAccess::children(element);
    for (size_t index = 0; index < children.size(); ++index) {
        ExpansionContext screen = context;
        if (index > 0) {
            // Each pushed screen gets its own copy of the environment, so its dismiss does not
            // reach the root screen or its siblings. The weak pointer keeps the closure from
            // owning the host, and a dismiss called after the host is gone does nothing.
            auto environment = std::make_shared<Environment>(*context.environment);
            environment->dismiss = [weak = weak_from_this(), stackKey = key.text(), index] {
                if (auto core = weak.lock()) {
                    core->popTo(stackKey, index);
                }
            };
            screen.environment = std::move(environment);
        }
        // The mark restores the key to the stack's own before the next screen. The dismiss closure
        // above reads the key before this push, so it holds the stack's key and not the screen's.
        const KeyPath::Mark mark = key.push(segments, index);
        expand(children[index], key, screen, pass, &element);
        key.pop(mark);
    }
}

void HostCore::setExpanded(const std::string& key, bool expanded) {
    DISPATCH_ASSERT_MAIN_THREAD();
    screens_.setExpanded(key, expanded);
    markOwnerDirty(key);
}

void HostCore::setMeasuredSize(const std::string& key, ui::Size size) {
    DISPATCH_ASSERT_MAIN_THREAD();
    screens_.setMeasuredSize(key, size);
    markOwnerDirty(key);
}

// A recorded measurement wins over a declared frame. A frame with only a width of 120 gives 120 by
// 0, and with neither the size is the default one.
ui::Size HostCore::measuredSize(const std::string& key, const Element& element) const {
    if (auto measured = screens_.measuredSize(key)) {
        return *measured;
    }
    if (const Frame* frame = element.modifier<Frame>(); frame != nullptr && (frame->spec.width || frame->spec.height)) {
        return ui::Size{frame->spec.width.value_or(0), frame->spec.height.value_or(0)};
    }
    return ui::Size{};
}

void HostCore::finishScreens(const Pass& pass) {
    // Pops made during this pass are shown by the next one.
    const auto due = std::stable_partition(revealed_.begin(), revealed_.end(),
                                           [&](const auto& entry) { return entry.second < pass.number; });
    std::vector<std::string> stacks;
    std::transform(revealed_.begin(), due, std::back_inserter(stacks), [](const auto& entry) { return entry.first; });
    // Due entries are removed before the visibility check, so a pop shown while the host is hidden
    // does not send its onAppear later from here. Removal also comes before the actions run, since
    // one of them may pop and append to this list.
    revealed_.erase(revealed_.begin(), due);
    if (!visible_) {
        return;
    }
    std::vector<std::function<void()>> revealedActions;
    for (const std::string& stackKey : stacks) {
        const Tracked* stack = tracked_.find(stackKey);
        if (stack != nullptr && !stack->element->children().empty()) {
            subtreeActions<OnAppear>(stack->element->children().back(), revealedActions);
        }
    }
    runEach(revealedActions);
    for (const Tracked* record : pass.arrived) {
        // The actions above may have led to a record being erased; its tasks must not start then.
        // Records in pass.arrived must stay allocated until this loop ends, even when erased.
        if (!record->erased) {
            screens_.startTasks(record->key, *record->element);
        }
    }
}

// Compares each watcher's reduced value with the one last delivered and calls the action only on a
// difference. Watchers on one element are matched to delivered values by position.
void HostCore::deliverPreferences() {
    std::vector<std::function<void()>> actions;
    for (const std::string& key : screens_.preferenceWatchers()) {
        const Tracked* record = tracked_.find(key);
        if (record == nullptr) {
            continue;
        }
        const Element& element = *record->element;
        const std::vector<const OnPreferenceChange*> watchers = element.modifiersOf<OnPreferenceChange>();
        std::vector<AnyValue>& delivered = screens_.deliveredPreferences(key);
        for (size_t index = 0; index < watchers.size(); ++index) {
            const OnPreferenceChange& watcher = *watchers[index];
            AnyValue value = watcher.defaultValue();
            if (delivered.size() <= index) {
                // The default counts as already delivered. With a default of 0, a first report of
                // 0 calls nothing, a report of 3 calls the action with 3, and when the report goes
                // away it is called with 0.
                delivered.push_back(value);
            }
            PreferenceReducer(*this, watcher, environment.safeAreaInsets).reduceMounted(element, key, value);
            if (!(value == delivered[index])) {
                delivered[index] = value;
                actions.push_back([action = watcher.action, value] { action(value); });
            }
        }
    }
    // Actions run after the loop because they may write state or change the watcher set and the
    // records being walked; each holds its own copy of the value.
    runEach(actions);
}

}  // namespace platform::declarative::internal
