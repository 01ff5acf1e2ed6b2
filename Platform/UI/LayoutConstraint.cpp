/*
 * Records relations between view attributes and installs them in the view tree without solving
 * them. setActive puts a constraint in the list of the closest common ancestor and remembers that
 * view in installedOn_, from which isActive is derived. Both views are held weakly, so code that
 * uses them locks them first and handles one that is gone. constraintsInvolving reads the same
 * lists back by climbing the tree.
 */
#include "Platform/UI/LayoutConstraint.h"

#include "Platform/UI/Internal/Format.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/View.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <stdexcept>

namespace platform::ui {


namespace {

const char* attributeName(LayoutAttribute attribute) {
    // Indexed by the enum's value: the entries must follow the order of LayoutAttribute, and a new
    // enumerator needs its own entry at the same position.
    static const char* const names[] = {"left",  "right",  "top",     "bottom",  "leading", "trailing",
                                        "width", "height", "centerX", "centerY", ""};
    return names[static_cast<size_t>(attribute)];
}

const char* relationSymbol(LayoutRelation relation) {
    switch (relation) {
        case LayoutRelation::lessThanOrEqual: return "<=";
        case LayoutRelation::greaterThanOrEqual: return ">=";
        case LayoutRelation::equal: break;
    }
    return "==";
}

// `view` is called "superview" only when `other` is its direct child; a more distant ancestor gets
// its own identifier or debug name.
std::string itemName(const View& view, const View* other) {
    if (other && other->superview().get() == &view) return "superview";
    return view.accessibility().identifier.value_or(view.debugName());
}

// Climbs from `first` itself, so with no second view the answer is `first`, and a view that
// contains `second` is its own answer. Null means the two share no root.
std::shared_ptr<View> closestCommonAncestor(const std::shared_ptr<View>& first, const View* second) {
    for (auto ancestor = first; ancestor; ancestor = ancestor->superview()) {
        if (!second || second->isDescendant(*ancestor)) return ancestor;
    }
    return nullptr;
}

double margin(const std::string& text, const std::map<std::string, double>& metrics) {
    // A margin left out of the format arrives as an empty match and counts as 0.
    if (text.empty()) return 0;
    // The cast matters because isalpha is undefined for negative char values. "12" is parsed as a
    // number, while "gap" or "_gap" is looked up in the metrics.
    if (!std::isalpha(static_cast<unsigned char>(text.front())) && text.front() != '_') return std::stod(text);
    auto found = metrics.find(text);
    if (found == metrics.end()) throw std::invalid_argument("visual format: unknown metric \"" + text + "\"");
    return found->second;
}

}  // namespace

LayoutConstraint::LayoutConstraint(std::weak_ptr<View> first, LayoutAttribute firstAttribute, LayoutRelation relation,
                                   std::weak_ptr<View> second, LayoutAttribute secondAttribute, double multiplier,
                                   double constant)
    : first_(std::move(first)),
      second_(std::move(second)),
      firstAttribute_(firstAttribute),
      secondAttribute_(secondAttribute),
      relation_(relation),
      multiplier_(multiplier),
      constant_(constant) {}

void LayoutConstraint::setConstant(double constant) {
    DISPATCH_ASSERT_MAIN_THREAD();
    constant_ = constant;
}

void LayoutConstraint::setPriority(float priority) {
    DISPATCH_ASSERT_MAIN_THREAD();
    priority_ = priority;
}

// The link is weak, so a constraint whose holding view is destroyed counts as inactive again.
bool LayoutConstraint::isActive() const { return !installedOn_.expired(); }

void LayoutConstraint::setActive(bool active) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Repeating the current state does nothing, which keeps a constraint from being listed twice
    // and guarantees that the lock() below finds a view when deactivating.
    if (active == isActive()) return;
    if (!active) {
        auto& installed = installedOn_.lock()->constraints_;
        // shared_from_this() needs a constraint owned by a shared_ptr. The caller must hold a
        // reference of its own, since the list may give up the last other one here and
        // installedOn_ is still written afterwards.
        installed.erase(std::remove(installed.begin(), installed.end(), shared_from_this()), installed.end());
        installedOn_.reset();
        return;
    }
    auto first = first_.lock();
    auto second = second_.lock();
    // Tells a destroyed second view from one that was never given. Without this, the null pointer
    // would read as a one-view constraint and be installed on `first`.
    const bool secondGone = secondAttribute_ != LayoutAttribute::notAnAttribute && !second;
    auto owner = first && !secondGone ? closestCommonAncestor(first, second.get()) : nullptr;
    if (!owner) {
        throw std::logic_error("cannot activate \"" + debugDescription() + "\": its views have no common ancestor");
    }
    // The view owns its installed constraints, while a constraint points back only weakly, so no
    // ownership cycle forms.
    owner->constraints_.push_back(shared_from_this());
    installedOn_ = owner;
}

void LayoutConstraint::activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    // Runs in list order; if one throws, those before it stay active and those after it are not
    // tried.
    for (const auto& constraint : constraints) constraint->setActive(true);
}

void LayoutConstraint::deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (const auto& constraint : constraints) constraint->setActive(false);
}

std::string LayoutConstraint::debugDescription() const {
    auto first = first_.lock();
    auto second = second_.lock();
    // A view that is gone prints as "?", so this also works for the error text in setActive.
    std::string text = (first ? itemName(*first, second.get()) : "?") + "." + attributeName(firstAttribute_) + " " +
                       relationSymbol(relation_) + " ";
    if (secondAttribute_ == LayoutAttribute::notAnAttribute) return text + internal::formatNumber(constant_);
    text += (second ? itemName(*second, first.get()) : "?") + "." + attributeName(secondAttribute_);
    if (multiplier_ != 1) text += " * " + internal::formatNumber(multiplier_);
    if (constant_ > 0) text += " + " + internal::formatNumber(constant_);
    // The sign becomes the operator: a constant of -16 prints as " - 16", and 0 prints nothing.
    if (constant_ < 0) text += " - " + internal::formatNumber(-constant_);
    return text;
}

std::vector<std::shared_ptr<LayoutConstraint>> LayoutConstraint::withVisualFormat(
    std::string_view format, const std::map<std::string, double>& metrics,
    const std::map<std::string, std::shared_ptr<View>>& views) {
    // Groups: 1 axis, 2 margin before, 3 view name, 4 margin after. "H:|-16-[card]-gap-|" yields
    // "H", "16", "card" and "gap".
    static const std::regex pattern(
        R"(^([HV]):\|(?:-([0-9.]+|[A-Za-z_]\w*)-)?\[(\w+)\](?:-([0-9.]+|[A-Za-z_]\w*)-)?\|$)");
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_match(format.begin(), format.end(), match, pattern)) {
        throw std::invalid_argument("visual format not supported: \"" + std::string(format) + "\"");
    }
    auto found = views.find(match[3].str());
    if (found == views.end() || !found->second) {
        throw std::invalid_argument("visual format: unknown view \"" + match[3].str() + "\"");
    }
    const auto& view = found->second;
    auto superview = view->superview();
    if (!superview) throw std::logic_error("visual format: \"" + match[3].str() + "\" has no superview");
    const bool horizontal = match[1] == "H";
    const auto start = horizontal ? LayoutAttribute::leading : LayoutAttribute::top;
    const auto end = horizontal ? LayoutAttribute::trailing : LayoutAttribute::bottom;
    // The second constraint puts the superview first so that both margins count inwards as
    // positive numbers. With gap = 8, the example above gives card.leading == superview.leading +
    // 16 and superview.trailing == card.trailing + 8.
    return {std::make_shared<LayoutConstraint>(view, start, LayoutRelation::equal, superview, start, 1,
                                               margin(match[2].str(), metrics)),
            std::make_shared<LayoutConstraint>(superview, end, LayoutRelation::equal, view, end, 1,
                                               margin(match[4].str(), metrics))};
}

std::vector<std::shared_ptr<LayoutConstraint>> constraintsInvolving(const View& view) {
    std::vector<std::shared_ptr<LayoutConstraint>> involving;
    // Activation installs on the view or one of its ancestors, so climbing from the view is enough
    // and siblings need no search. Results come nearest holder first; a view not owned by a
    // shared_ptr gives an empty list.
    for (auto holder = view.weak_from_this().lock(); holder; holder = holder->superview()) {
        for (const auto& constraint : holder->constraints()) {
            if (constraint->firstItem().get() == &view || constraint->secondItem().get() == &view) {
                involving.push_back(constraint);
            }
        }
    }
    return involving;
}

}  // namespace platform::ui
