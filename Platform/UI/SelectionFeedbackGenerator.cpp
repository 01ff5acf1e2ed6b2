/*
 * Counts selection changes on the shared application object, so the generators add to one common
 * total.
 */
#include "Platform/UI/SelectionFeedbackGenerator.h"

#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/Application.h"

namespace platform::ui {

void SelectionFeedbackGenerator::selectionChanged() {
    DISPATCH_ASSERT_MAIN_THREAD();
    ++Application::shared().selectionFeedbackCount_;
}

}  // namespace platform::ui
