/*
 * Keeps the selection either a valid index or noSegment: with three segments, 2 is kept while 3
 * becomes noSegment.
 */
#include "Platform/UI/SegmentedControl.h"

#include "Platform/Dispatch/QueueAssertion.h"

namespace platform::ui {

SegmentedControl::SegmentedControl(std::vector<std::string> items) : items_(std::move(items)) {}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    DISPATCH_ASSERT_MAIN_THREAD();
    selected_ = index >= 0 && index < numberOfSegments() ? index : noSegment;
}

}  // namespace platform::ui
