// The haptic tick of a changed selection, recorded: each selectionChanged() adds one to the application's
// count (Application::selectionFeedbackCount()); nothing vibrates.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"

namespace platform::ui {

class PLATFORM_UI_EXPORT SelectionFeedbackGenerator {
public:
    void selectionChanged();
};

}  // namespace platform::ui
