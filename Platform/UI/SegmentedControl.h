// A control of side-by-side titled segments, at most one of them selected. A user's choice selects the
// segment and then sends valueChanged (the test driver's select does this); setting the selection in code
// sends nothing.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Control.h"
#include "Platform/UI/Export.h"

#include <string>
#include <vector>

namespace platform::ui {

class PLATFORM_UI_EXPORT SegmentedControl : public Control {
public:
    static constexpr int noSegment = -1;

    // Segments titled `items`, in order; none selected.
    explicit SegmentedControl(std::vector<std::string> items);

    const std::vector<std::string>& items() const { return items_; }
    int numberOfSegments() const { return static_cast<int>(items_.size()); }
    // The selected segment's index, or noSegment.
    int selectedSegmentIndex() const { return selected_; }
    // Selects segment `index`; noSegment (or any index outside the segments) selects none.
    void setSelectedSegmentIndex(int index);

private:
    std::vector<std::string> items_;
    int selected_ = noSegment;
};

}  // namespace platform::ui
