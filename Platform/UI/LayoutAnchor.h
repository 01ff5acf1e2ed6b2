// Anchors: the attributes of a view that constraints relate. An x anchor relates only to x anchors, a y
// anchor to y anchors, a dimension to dimensions or constants. The constraints made are not active.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/LayoutConstraint.h"

#include <memory>

namespace platform::ui {

// The shared form of LayoutXAnchor and LayoutYAnchor; Tag keeps the two axes apart.
template <class Tag>
class LayoutAxisAnchor {
public:
    // The view is held weakly, so neither an anchor nor a constraint made from it keeps the view
    // alive.
    LayoutAxisAnchor(std::weak_ptr<View> view, LayoutAttribute attribute)
        : view_(std::move(view)), attribute_(attribute) {}

    // The constant is added to the other anchor: with 16, this anchor lies 16 past `equalTo`; an
    // inset from a trailing or bottom edge therefore takes a negative constant.
    std::shared_ptr<LayoutConstraint> constraint(const LayoutAxisAnchor& equalTo, double constant = 0) const {
        return relate(equalTo, LayoutRelation::equal, constant);
    }
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqual(const LayoutAxisAnchor& to,
                                                                   double constant = 0) const {
        return relate(to, LayoutRelation::greaterThanOrEqual, constant);
    }
    std::shared_ptr<LayoutConstraint> constraintLessThanOrEqual(const LayoutAxisAnchor& to, double constant = 0) const {
        return relate(to, LayoutRelation::lessThanOrEqual, constant);
    }

private:
    // `other` has the same Tag, so relating an x anchor to a y anchor does not compile. The
    // multiplier is fixed at 1, as positions are only offset, not scaled.
    std::shared_ptr<LayoutConstraint> relate(const LayoutAxisAnchor& other, LayoutRelation relation,
                                             double constant) const {
        return std::make_shared<LayoutConstraint>(view_, attribute_, relation, other.view_, other.attribute_, 1,
                                                  constant);
    }

    std::weak_ptr<View> view_;
    LayoutAttribute attribute_;
};

// Declared without a body: an incomplete type is enough for a template argument, and two different
// tags make the two anchors unrelated types.
struct LayoutXAxis;
struct LayoutYAxis;
using LayoutXAnchor = LayoutAxisAnchor<LayoutXAxis>;
using LayoutYAnchor = LayoutAxisAnchor<LayoutYAxis>;

// Unlike an axis anchor, a dimension can be scaled by a multiplier or fixed to a constant with no
// second view.
class LayoutDimension {
public:
    LayoutDimension(std::weak_ptr<View> view, LayoutAttribute attribute)
        : view_(std::move(view)), attribute_(attribute) {}

    // The multiplier comes before the constant, so a lone second argument scales. Against a width
    // of 100, (other, 0.5, 10) asks for 100 x 0.5 + 10 = 60.
    std::shared_ptr<LayoutConstraint> constraint(const LayoutDimension& equalTo, double multiplier = 1,
                                                 double constant = 0) const {
        return std::make_shared<LayoutConstraint>(view_, attribute_, LayoutRelation::equal, equalTo.view_,
                                                  equalTo.attribute_, multiplier, constant);
    }
    std::shared_ptr<LayoutConstraint> constraint(double equalToConstant) const {
        return sized(LayoutRelation::equal, equalToConstant);
    }
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqual(double constant) const {
        return sized(LayoutRelation::greaterThanOrEqual, constant);
    }

private:
    // The empty view and notAnAttribute belong together: LayoutConstraint::setActive reads that
    // attribute as "no second view", and with another one would take the empty pointer for a
    // destroyed view and throw.
    std::shared_ptr<LayoutConstraint> sized(LayoutRelation relation, double constant) const {
        return std::make_shared<LayoutConstraint>(view_, attribute_, relation, std::weak_ptr<View>{},
                                                  LayoutAttribute::notAnAttribute, 1, constant);
    }

    std::weak_ptr<View> view_;
    LayoutAttribute attribute_;
};

}  // namespace platform::ui
