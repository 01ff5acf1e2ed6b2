// A view that lines up its arranged subviews along an axis. Nothing is laid out: axis, alignment,
// distribution and spacings are data for tests and the dump. Arranged views are also subviews.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/View.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {

enum class StackAlignment : uint8_t { fill, leading, top = leading, center, trailing, bottom = trailing };
enum class StackDistribution : uint8_t { fill, fillEqually, fillProportionally, equalSpacing, equalCentering };

class PLATFORM_UI_EXPORT StackView : public View {
public:
    // Arranges `arranged` (and adds them as subviews) in order.
    explicit StackView(std::vector<std::shared_ptr<View>> arranged = {});

    Axis axis = Axis::horizontal;
    StackAlignment alignment = StackAlignment::fill;
    StackDistribution distribution = StackDistribution::fill;
    double spacing = 0;

    const std::vector<std::shared_ptr<View>>& arrangedSubviews() const { return arranged_; }
    void addArrangedSubview(std::shared_ptr<View> view);
    void insertArrangedSubview(std::shared_ptr<View> view, size_t index);
    // Stops arranging `view`; it stays a subview, as on the platform.
    void removeArrangedSubview(const View& view);
    void setCustomSpacing(double spacing, const View& after);
    std::optional<double> customSpacing(const View& after) const;

private:
    std::vector<std::shared_ptr<View>> arranged_;
    std::map<const View*, double> customSpacings_;
};

}  // namespace platform::ui
