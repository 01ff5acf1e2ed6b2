// Auto-layout constraints as data: recorded, never solved. Activating one installs it on the closest
// common ancestor of its views (the view itself for a constraint on one view); frames stay what code and
// tests set.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class View;

enum class LayoutAttribute : uint8_t {
    left,
    right,
    top,
    bottom,
    leading,
    trailing,
    width,
    height,
    centerX,
    centerY,
    notAnAttribute
};
enum class LayoutRelation : int8_t { lessThanOrEqual = -1, equal = 0, greaterThanOrEqual = 1 };

class PLATFORM_UI_EXPORT LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
public:
    static constexpr float required = 1000;

    // first.firstAttribute <relation> second.secondAttribute * multiplier + constant; without a second
    // view (secondAttribute notAnAttribute): first.firstAttribute <relation> constant.
    LayoutConstraint(std::weak_ptr<View> first, LayoutAttribute firstAttribute, LayoutRelation relation,
                     std::weak_ptr<View> second, LayoutAttribute secondAttribute, double multiplier, double constant);
    LayoutConstraint(const LayoutConstraint&) = delete;
    LayoutConstraint& operator=(const LayoutConstraint&) = delete;

    std::shared_ptr<View> firstItem() const { return first_.lock(); }
    LayoutAttribute firstAttribute() const { return firstAttribute_; }
    LayoutRelation relation() const { return relation_; }
    // None for a constraint on one view's size.
    std::shared_ptr<View> secondItem() const { return second_.lock(); }
    LayoutAttribute secondAttribute() const { return secondAttribute_; }
    double multiplier() const { return multiplier_; }
    double constant() const { return constant_; }
    void setConstant(double constant);
    float priority() const { return priority_; }
    void setPriority(float priority);

    bool isActive() const;
    // Installs the constraint on the closest common ancestor of its views, or removes it from there.
    // Throws std::logic_error when activating a constraint whose views share no ancestor (or whose view
    // is gone).
    void setActive(bool active);
    static void activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

    std::string identifier;
    // "toast.leading == superview.leading + 16": views by accessibility identifier, else class name; a
    // view that is the other's superview is "superview".
    std::string debugDescription() const;

    // The visual format, for one view pinned to its superview: only "H:|-a-[name]-b-|" and
    // "V:|-a-[name]-b-|", where a margin is a number or a metric name and "|[name]|" means 0. The
    // constraints are made, not activated. Throws std::invalid_argument for any other form, an unknown
    // metric or view, and std::logic_error when the view has no superview.
    static std::vector<std::shared_ptr<LayoutConstraint>> withVisualFormat(
        std::string_view format, const std::map<std::string, double>& metrics,
        const std::map<std::string, std::shared_ptr<View>>& views);

private:
    std::weak_ptr<View> first_, second_;
    LayoutAttribute firstAttribute_, secondAttribute_;
    LayoutRelation relation_;
    double multiplier_, constant_;
    float priority_ = required;
    std::weak_ptr<View> installedOn_;
};

// Every active constraint that involves `view`, wherever it is installed (a test helper).
PLATFORM_UI_EXPORT std::vector<std::shared_ptr<LayoutConstraint>> constraintsInvolving(const View& view);

}  // namespace platform::ui
