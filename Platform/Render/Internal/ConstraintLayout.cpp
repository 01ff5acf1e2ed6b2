/*
 * Turns the constraints, natural sizes and stack arrangements around one root view into linear
 * relations, solves them and reads the frames back. An Island first walks down from the root to
 * find the views it may place, then picks the constraints that touch them. Each solve starts with
 * a fresh solver, gives every placed view four variables, and adds constraints, natural sizes and
 * stack rules in turn. Positions are variables relative to the superview, but relations are
 * written in the root's coordinates, so views at different depths can be compared. Solving repeats
 * a few times because a wrapped height depends on the solved width.
 */
#include "Platform/Render/Internal/ConstraintLayout.h"

#include "Platform/Render/Internal/LinearSolver.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/StackView.h"
#include "Platform/UI/View.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace platform::render::internal {

namespace {

using Attribute = ui::LayoutAttribute;
using Relation = LinearSolver::Relation;

// The highest level used here: addConstraint cuts priorities off at it, and the fixed rules of
// stack views are added at it.
constexpr double kRequired = ui::LayoutConstraint::required;
// Below any priority code can set (1 is the lowest): what a stack view does when nothing else decides.
constexpr double kStackFill = 0.5;
// Below kStackFill, so that stretching a view across the stack wins over shrinking the stack.
constexpr double kStackHug = 0.4;
// Later arranged views give way first when a stack view grows or shrinks them.
constexpr double kArrangedOrderWeight = 1e-3;
// A multi-line label's height follows its solved width; at most this many extra solves settle it.
constexpr int kWrapPasses = 2;

// A linear expression over the solver's variables.
struct Expression {
    // Keyed by variable, so adding an expression merges equal variables. A coefficient may cancel
    // to 0 and stay in the map; relate filters those out.
    std::map<size_t, double> terms;
    double constant = 0;

    // Changes this expression and returns it. A scale of -1 subtracts, and 0.5 adds half a length,
    // as for a centre.
    Expression& add(const Expression& other, double scale = 1) {
        for (const auto& [variable, coefficient] : other.terms) terms[variable] += scale * coefficient;
        constant += scale * other.constant;
        return *this;
    }
    static Expression of(double constant) { return Expression{{}, constant}; }
    static Expression variable(size_t index) { return Expression{{{index, 1}}, 0}; }
};

// Takes `a` by value, so the caller's expression stays as it was.
Expression minus(Expression a, const Expression& b) { return a.add(b, -1); }

// Compares by identity. Being a subview of a stack view is not enough, since a stack view can also
// have subviews it does not arrange.
bool isArranged(const ui::View& view, const ui::View& parent) {
    const auto* stack = dynamic_cast<const ui::StackView*>(&parent);
    if (!stack) return false;
    const auto& arranged = stack->arrangedSubviews();
    return std::any_of(arranged.begin(), arranged.end(), [&](const auto& each) { return each.get() == &view; });
}

// Everything else counts as horizontal, including leading, trailing and notAnAttribute.
bool isVertical(Attribute attribute) {
    return attribute == Attribute::top || attribute == Attribute::bottom || attribute == Attribute::height ||
           attribute == Attribute::centerY;
}

bool isEdge(Attribute attribute) {
    return attribute != Attribute::width && attribute != Attribute::height && attribute != Attribute::notAnAttribute;
}

// One root and the views solved together with it. The constructor decides the members and the
// constraints; solve can then run several passes over the same lists. It keeps references to the
// root and to both functions, so these must outlive it.
class Island {
public:
    Island(const ui::View& root, ui::Size size, const FrameOf& frameOf, const IntrinsicSize& intrinsic)
        : root_(root), size_(size), frameOf_(frameOf), intrinsic_(intrinsic) {
        collect(root);
        if (!candidates_.empty()) gather();
    }

    bool empty() const { return members_.empty(); }

    // The first pass uses unwrapped sizes. A view whose height changes at its solved width gets
    // that width recorded, and the next pass uses its size at that width. A label of 300 by 20
    // that is solved 150 wide and is then 40 high makes a second pass with 40; if its width stays
    // at 150, the loop ends there.
    std::map<const ui::View*, ui::Rect> solve() {
        std::map<const ui::View*, double> wrapWidths;
        std::map<const ui::View*, ui::Rect> frames;
        for (int pass = 0; pass <= kWrapPasses; ++pass) {
            frames = solveOnce(wrapWidths);
            bool changed = false;
            for (const ui::View* view : members_) {
                const ui::Size natural = intrinsic_(*view, std::nullopt);
                // A view that lacks a natural width or height does not wrap, so it cannot ask for
                // another pass.
                if (natural.height < 0 || natural.width < 0) continue;
                const ui::Size wrapped = intrinsic_(*view, frames[view].size.width);
                if (std::abs(wrapped.height - natural.height) < 0.5) continue;
                const auto known = wrapWidths.find(view);
                // The width has moved by less than half a point since it was recorded, so another
                // pass would bring nothing new. Without this check a wrapping label would use up
                // the passes each time.
                if (known != wrapWidths.end() && std::abs(known->second - frames[view].size.width) < 0.5) continue;
                wrapWidths[view] = frames[view].size.width;
                changed = true;
            }
            if (!changed) break;
        }
        return frames;
    }

private:
    struct Variables {
        size_t x, y, width, height;
    };

    // Stops at a view that constraints do not place, so nothing below it is collected, even if
    // constraints place views deeper down. Parents are pushed before their children.
    void collect(const ui::View& view) {
        for (const auto& subview : view.subviews()) {
            if (!placedByConstraints(*subview)) continue;
            candidates_.push_back(subview.get());
            collect(*subview);
        }
    }

    // The constraints that concern the island, and from them its members: the candidates that a
    // constraint names or a stack view arranges (as on the platform, a view that no constraint concerns
    // keeps its frame).
    void gather() {
        // Candidates are views that may be placed; gather keeps those with a reason to be. The
        // sets allow quick lookups, while the vectors keep the order in which relations reach the
        // solver.
        const std::set<const ui::View*> candidates(candidates_.begin(), candidates_.end());
        std::set<const ui::LayoutConstraint*> seen;
        std::set<const ui::View*> named;
        const auto take = [&](const ui::View& view) {
            for (const auto& constraint : view.constraints()) {
                // A constraint met again on another view is taken once, since adding it twice
                // would count it double.
                if (!seen.insert(constraint.get()).second) continue;
                const auto first = constraint->firstItem();
                const auto second = constraint->secondItem();
                // One item among the candidates is enough. The other may be the root, an ancestor
                // or a view with a fixed frame, which later enters as a constant.
                const bool concerns = (first && candidates.count(first.get())) || (second && candidates.count(second.get()));
                if (!concerns) continue;
                constraints_.push_back(constraint.get());
                if (first) named.insert(first.get());
                if (second) named.insert(second.get());
            }
        };
        take(root_);
        for (const ui::View* view : candidates_) take(*view);
        // A constraint between a view in here and one outside the root is installed above the
        // root, so the ancestors are searched too.
        for (auto above = root_.superview(); above; above = above->superview()) take(*above);
        for (const ui::View* view : candidates_) {
            const auto parent = view->superview();
            const bool arranged = parent && isArranged(*view, *parent);
            const auto* stack = dynamic_cast<const ui::StackView*>(view);
            // A stack view with arranged subviews is a member even if no constraint names it,
            // because its arrangement determines its size.
            if (named.count(view) || arranged || (stack && !stack->arrangedSubviews().empty())) {
                members_.push_back(view);
                memberSet_.insert(view);
            }
        }
    }

    bool isMember(const ui::View* view) const { return memberSet_.count(view) > 0; }

    // Whether `view` is the root or lies inside it.
    bool inside(const ui::View& view) const { return &view == &root_ || view.isDescendant(root_); }

    // The view's origin in the root's coordinates, for views the island does not place.
    std::optional<ui::Point> fixedOrigin(const ui::View& view) const {
        const auto originOf = [&](const ui::View& of, const ui::View* upTo) {
            ui::Point point;
            for (const ui::View* each = &of; each && each != upTo; each = each->superview().get()) {
                const ui::Rect frame = each == &root_ ? ui::Rect{} : frameOf_(*each);
                point.x += frame.origin.x;
                point.y += frame.origin.y;
                if (const auto* scroll = dynamic_cast<const ui::ScrollView*>(each->superview().get())) {
                    // Scrolled content is shifted back by the offset: a subview at 100 in a scroll
                    // view scrolled by 40 appears at 60.
                    point.x -= scroll->contentOffset().x;
                    point.y -= scroll->contentOffset().y;
                }
            }
            return point;
        };
        if (inside(view)) return originOf(view, &root_);
        // A view that is neither inside the root nor above it has no known place, and a constraint
        // that needs it is dropped by addConstraint.
        if (!root_.isDescendant(view)) return std::nullopt;
        // Seen from the root, an ancestor's origin is the negated offset: an `up` of (16, 100)
        // gives (-16, -100).
        const ui::Point up = originOf(root_, &view);  // the root inside `view`
        return ui::Point{-up.x, -up.y};
    }

    // x, y, width or height of `view` (attribute left, top, width or height) in the root's coordinates.
    std::optional<Expression> part(const ui::View& view, Attribute attribute) {
        const bool vertical = isVertical(attribute);
        const bool length = attribute == Attribute::width || attribute == Attribute::height;
        if (isMember(&view)) {
            // The reference stays valid while the recursion below adds variables, because std::map
            // does not move its elements.
            const Variables& own = variablesOf(view);
            if (length) return Expression::variable(vertical ? own.height : own.width);
            // Climbs to the root and adds one variable per placed level: a placed view inside a
            // placed parent gets parent.x + own.x as its left edge.
            auto origin = part(*view.superview(), vertical ? Attribute::top : Attribute::left);
            if (!origin) return std::nullopt;
            if (const auto* scroll = dynamic_cast<const ui::ScrollView*>(view.superview().get())) {
                origin->constant -= vertical ? scroll->contentOffset().y : scroll->contentOffset().x;
            }
            return origin->add(Expression::variable(vertical ? own.y : own.x));
        }
        // The root is the origin and has the size passed in, not that of its current frame. It is
        // never a member, because collect starts at its subviews.
        if (&view == &root_) return Expression::of(length ? (vertical ? size_.height : size_.width) : 0);
        const ui::Rect frame = frameOf_(view);
        if (length) return Expression::of(vertical ? frame.size.height : frame.size.width);
        // A view with a fixed frame in a placed superview moves along with it, so its origin is
        // the superview's expression plus a constant.
        if (view.superview() && isMember(view.superview().get())) {
            auto origin = part(*view.superview(), vertical ? Attribute::top : Attribute::left);
            if (!origin) return std::nullopt;
            origin->constant += vertical ? frame.origin.y : frame.origin.x;
            return origin;
        }
        const auto origin = fixedOrigin(view);
        if (!origin) return std::nullopt;
        return Expression::of(vertical ? origin->y : origin->x);
    }

    // The attribute of `view`; `content` takes a scroll view's edges as those of its content.
    std::optional<Expression> attributeOf(const ui::View& view, Attribute attribute, bool content = false) {
        // Builds each attribute from an origin and a length. With an origin of 10 and a width of
        // 40, right is 50 and centerX is 30. Leading and trailing are taken as left and right, so
        // the layout runs left to right.
        const bool vertical = isVertical(attribute);
        auto origin = part(view, vertical ? Attribute::top : Attribute::left);
        if (!origin) return std::nullopt;
        std::optional<Expression> length;
        if (content && dynamic_cast<const ui::ScrollView*>(&view)) {
            // The content's length is an unknown of its own, apart from the scroll view's frame,
            // so content pinned to both edges can be longer than the scroll view without
            // stretching it.
            length = Expression::variable(contentLength(view, vertical));
        } else {
            length = part(view, vertical ? Attribute::height : Attribute::width);
        }
        if (!length) return std::nullopt;
        switch (attribute) {
            case Attribute::left:
            case Attribute::leading:
            case Attribute::top: return origin;
            case Attribute::right:
            case Attribute::trailing:
            case Attribute::bottom: return origin->add(*length);
            case Attribute::centerX:
            case Attribute::centerY: return origin->add(*length, 0.5);
            case Attribute::width:
            case Attribute::height: return length;
            case Attribute::notAnAttribute: break;
        }
        return std::nullopt;
    }

    // Creates the variable on first use and returns the same one afterwards, so that all
    // constraints on one scroll view's content in one direction speak of the same length.
    size_t contentLength(const ui::View& scroll, bool vertical) {
        auto& lengths = contentLengths_[&scroll];
        auto& slot = vertical ? lengths.second : lengths.first;
        if (!slot) slot = solver_.addVariable();
        return *slot;
    }

    // Creates the four variables of a view on first use. They belong to the current solver_, so
    // they must not be kept across solveOnce calls.
    const Variables& variablesOf(const ui::View& view) {
        auto found = variables_.find(&view);
        if (found != variables_.end()) return found->second;
        Variables made{solver_.addVariable(), solver_.addVariable(), solver_.addVariable(), solver_.addVariable()};
        return variables_.emplace(&view, made).first->second;
    }

    // Moves everything to one side, so the solver gets an expression to compare with 0. For a.x =
    // b.width - 8 that is a.x - b.width + 8 = 0.
    void relate(const Expression& left, Relation relation, const Expression& right, double level, double weight = 1) {
        const Expression difference = minus(left, right);
        if (difference.terms.empty()) return;  // between fixed views: nothing to solve
        std::vector<LinearSolver::Term> terms;
        for (const auto& [variable, coefficient] : difference.terms) {
            // Terms often cancel: when a view's left equals its superview's left, the variables of
            // the superview drop out and the view's own x remains.
            if (coefficient != 0) terms.push_back({variable, coefficient});
        }
        solver_.add(std::move(terms), difference.constant, relation, level, weight);
    }

    // Translates one constraint into first = multiplier * second + constant, or its inequality. It
    // is dropped when it has no first item, when no member takes part, or when an item has no
    // place in the root's coordinates.
    void addConstraint(const ui::LayoutConstraint& constraint) {
        const auto first = constraint.firstItem();
        if (!first) return;
        const auto second = constraint.secondItem();
        // Without a second item or attribute the constraint compares with the constant alone, as
        // for a fixed width.
        const bool hasSecond = second && constraint.secondAttribute() != Attribute::notAnAttribute;
        if (!isMember(first.get()) && !(hasSecond && isMember(second.get()))) return;
        // An edge of a scroll view that a view inside it is pinned to is the edge of its content.
        const auto contentSide = [&](const ui::View& scroll, const ui::View& other, Attribute attribute) {
            return isEdge(attribute) && dynamic_cast<const ui::ScrollView*>(&scroll) && other.isDescendant(scroll) &&
                   &other != &scroll;
        };
        const auto left = attributeOf(*first, constraint.firstAttribute(),
                                      hasSecond && contentSide(*first, *second, constraint.firstAttribute()));
        if (!left) return;
        // The constant is not multiplied: half of a width of 200 plus 10 is 110.
        Expression right = Expression::of(constraint.constant());
        if (hasSecond) {
            const auto other = attributeOf(*second, constraint.secondAttribute(),
                                           contentSide(*second, *first, constraint.secondAttribute()));
            if (!other) return;
            right.add(*other, constraint.multiplier());
        }
        const Relation relation = constraint.relation() == ui::LayoutRelation::equal ? Relation::equal
                                  : constraint.relation() == ui::LayoutRelation::greaterThanOrEqual
                                      ? Relation::atLeast
                                      : Relation::atMost;
        // Priorities above required count as required.
        relate(*left, relation, right, std::min<double>(constraint.priority(), kRequired));
    }

    // Holds a natural length from both sides: a width of 80 becomes at least 80 at the resistance
    // priority and at most 80 at the hugging priority. Which side yields depends on those
    // priorities; the weight settles ties between views of equal priority.
    void addIntrinsic(const ui::View& view, const std::map<const ui::View*, double>& wrapWidths, double weight) {
        const auto wrap = wrapWidths.find(&view);
        const ui::Size natural =
            intrinsic_(view, wrap == wrapWidths.end() ? std::nullopt : std::optional<double>(wrap->second));
        const Variables& own = variablesOf(view);
        const auto hold = [&](double length, size_t variable, ui::Axis axis) {
            // No natural length in this direction, so the variable is left to the constraints and
            // the stack rules.
            if (length < 0) return;
            const Expression size = Expression::variable(variable);
            relate(size, Relation::atLeast, Expression::of(length), view.compressionResistancePriority(axis), weight);
            relate(size, Relation::atMost, Expression::of(length), view.contentHuggingPriority(axis), weight);
        };
        hold(natural.width, own.width, ui::Axis::horizontal);
        hold(natural.height, own.height, ui::Axis::vertical);
    }

    // Chains the arranged views along the axis and aligns them across it. Both the stack and its
    // views are variables unless the stack is the root, so the same relations size a stack by its
    // content or its content by the stack.
    void addStack(const ui::StackView& stack) {
        std::vector<const ui::View*> shown;
        for (const auto& view : stack.arrangedSubviews()) {
            // Hidden views take neither space nor spacing, and a view that now sits in another
            // superview is not this stack's to place.
            if (!view->isHidden() && view->superview().get() == &stack) shown.push_back(view.get());
        }
        if (shown.empty()) return;
        const bool vertical = stack.axis == ui::Axis::vertical;
        const Attribute lead = vertical ? Attribute::top : Attribute::leading;
        const Attribute trail = vertical ? Attribute::bottom : Attribute::trailing;
        const Attribute along = vertical ? Attribute::height : Attribute::width;
        const Attribute crossLead = vertical ? Attribute::leading : Attribute::top;
        const Attribute crossTrail = vertical ? Attribute::trailing : Attribute::bottom;
        const Attribute crossCentre = vertical ? Attribute::centerX : Attribute::centerY;
        const Attribute cross = vertical ? Attribute::width : Attribute::height;
        // The optional has a value here: the stack is the root or a member, and its shown views
        // are members, so their superviews lead up to the root.
        const auto of = [&](const ui::View& view, Attribute attribute) { return *attributeOf(view, attribute); };
        const bool spaced = stack.distribution == ui::StackDistribution::equalSpacing ||
                            stack.distribution == ui::StackDistribution::equalCentering;
        std::optional<size_t> gap;
        // One variable shared by all gaps makes them equal; a single view has no gap.
        if (spaced && shown.size() > 1) gap = solver_.addVariable();
        // Together with the last view's trailing edge below, this ties the stack's length to its
        // content: views of 40 and 60 with a spacing of 8 make 108.
        relate(of(*shown.front(), lead), Relation::equal, of(stack, lead), kRequired);
        for (size_t index = 0; index + 1 < shown.size(); ++index) {
            const double spacing = stack.customSpacing(*shown[index]).value_or(stack.spacing);
            const Expression between = minus(of(*shown[index + 1], lead), of(*shown[index], trail));
            if (gap) {
                relate(between, Relation::equal, Expression::variable(*gap), kRequired);
                // The shared gap has to satisfy the largest spacing: with spacings of 8 and 20,
                // all gaps are at least 20.
                relate(between, Relation::atLeast, Expression::of(spacing), kRequired);
            } else {
                relate(between, Relation::equal, Expression::of(spacing), kRequired);
            }
            if (stack.distribution == ui::StackDistribution::fillEqually) {
                // Comparing each view with the first is enough to make them all equal.
                relate(of(*shown[index + 1], along), Relation::equal, of(*shown.front(), along), kRequired);
            }
        }
        relate(of(*shown.back(), trail), Relation::equal, of(stack, trail), kRequired);
        for (const ui::View* view : shown) {
            switch (stack.alignment) {
                case ui::StackAlignment::fill:
                    relate(of(*view, crossLead), Relation::equal, of(stack, crossLead), kRequired);
                    relate(of(*view, crossTrail), Relation::equal, of(stack, crossTrail), kRequired);
                    // Continues with the next view and skips the weak stretch below the switch,
                    // since both edges are already pinned.
                    continue;
                case ui::StackAlignment::leading:
                    relate(of(*view, crossLead), Relation::equal, of(stack, crossLead), kRequired);
                    relate(of(*view, crossTrail), Relation::atMost, of(stack, crossTrail), kRequired);
                    break;
                case ui::StackAlignment::center:
                    relate(of(*view, crossCentre), Relation::equal, of(stack, crossCentre), kRequired);
                    // The view is centred, so limiting its length keeps both of its sides inside
                    // the stack.
                    relate(of(*view, cross), Relation::atMost, of(stack, cross), kRequired);
                    break;
                case ui::StackAlignment::trailing:
                    relate(of(*view, crossTrail), Relation::equal, of(stack, crossTrail), kRequired);
                    relate(of(*view, crossLead), Relation::atLeast, of(stack, crossLead), kRequired);
                    break;
            }
            // A view without a natural size or a constraint across the axis would otherwise be
            // left open; this weak wish stretches it to the stack. Any real priority overrides it.
            relate(of(*view, cross), Relation::equal, of(stack, cross), kStackFill);
        }
        // The weakest pull, towards 0: the stack shrinks across its axis until its views stop it.
        // Views held at widths of 40 and 70 in a vertical stack leave it 70 wide.
        relate(of(stack, cross), Relation::atMost, Expression::of(0), kStackHug);
    }

    // Builds the whole system anew for one set of wrap widths, solves it and reads out the frames.
    std::map<const ui::View*, ui::Rect> solveOnce(const std::map<const ui::View*, double>& wrapWidths) {
        // The maps hold variable numbers of the old solver, so they have to be cleared together
        // with it.
        solver_ = LinearSolver();
        variables_.clear();
        contentLengths_.clear();
        // Gives each member its variables up front, so the lookup at the end succeeds even for a
        // view that no relation mentions.
        for (const ui::View* view : members_) variablesOf(*view);
        for (const ui::LayoutConstraint* constraint : constraints_) addConstraint(*constraint);
        for (size_t index = 0; index < members_.size(); ++index) {
            const ui::View* view = members_[index];
            double weight = 1;
            if (const auto parent = view->superview(); parent && isArranged(*view, *parent)) {
                const auto& arranged = static_cast<const ui::StackView&>(*parent).arrangedSubviews();
                const auto at = std::find_if(arranged.begin(), arranged.end(),
                                             [&](const auto& each) { return each.get() == view; });
                // Of three arranged views the first gets 1.003 and the last 1.001, so the last is
                // the cheapest to stretch or squeeze. The view is sure to be found, as isArranged
                // has just been true.
                weight += kArrangedOrderWeight * double(arranged.end() - at);
            }
            addIntrinsic(*view, wrapWidths, weight);
        }
        // The root is not a member, so its own arrangement has to be added separately.
        if (const auto* stack = dynamic_cast<const ui::StackView*>(&root_)) addStack(*stack);
        for (const ui::View* view : members_) {
            if (const auto* stack = dynamic_cast<const ui::StackView*>(view)) addStack(*stack);
        }
        const std::vector<double> values = solver_.solve();
        std::map<const ui::View*, ui::Rect> frames;
        for (const ui::View* view : members_) {
            const Variables& own = variables_.at(view);
            // The position variables are already relative to the superview, as frames are. A
            // length solved below 0 becomes 0.
            frames[view] = {{values[own.x], values[own.y]},
                            {std::max(values[own.width], 0.0), std::max(values[own.height], 0.0)}};
        }
        return frames;
    }

    const ui::View& root_;
    ui::Size size_;
    const FrameOf& frameOf_;
    const IntrinsicSize& intrinsic_;
    std::vector<const ui::View*> candidates_;  // in tree order, parents first
    std::vector<const ui::LayoutConstraint*> constraints_;
    std::vector<const ui::View*> members_;  // in tree order, parents first
    std::set<const ui::View*> memberSet_;
    LinearSolver solver_;
    std::map<const ui::View*, Variables> variables_;
    // First is the horizontal length, second the vertical; either stays empty until a constraint
    // asks for it.
    std::map<const ui::View*, std::pair<std::optional<size_t>, std::optional<size_t>>> contentLengths_;
};

}  // namespace

// A view without a superview has nothing to be placed in. An arranged view counts whatever its own
// translate flag says.
bool placedByConstraints(const ui::View& view) {
    const auto parent = view.superview();
    if (!parent) return false;
    return !view.translatesAutoresizingMaskIntoConstraints() || isArranged(view, *parent);
}

// The Island lives only for this call, so the references it keeps to the arguments stay valid.
std::map<const ui::View*, ui::Rect> solveConstraints(const ui::View& root, ui::Size size, const FrameOf& frameOf,
                                                     const IntrinsicSize& intrinsic) {
    Island island(root, size, frameOf, intrinsic);
    if (island.empty()) return {};
    return island.solve();
}

}  // namespace platform::render::internal
