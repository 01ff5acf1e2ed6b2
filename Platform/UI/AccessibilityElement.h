// An element that assistive technology offers without a view of its own (a part of a cell, for one),
// kept by its container view's code. It refers to its container weakly.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Accessibility.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/Geometry.h"

#include <memory>

namespace platform::ui {

class View;

class PLATFORM_UI_EXPORT AccessibilityElement : public std::enable_shared_from_this<AccessibilityElement> {
public:
    explicit AccessibilityElement(std::weak_ptr<View> container);
    virtual ~AccessibilityElement();
    AccessibilityElement(const AccessibilityElement&) = delete;
    AccessibilityElement& operator=(const AccessibilityElement&) = delete;

    // The view that holds it; null when that view is gone.
    std::shared_ptr<View> container() const { return container_.lock(); }
    // What the activate gesture does; false (nothing done) unless overridden.
    virtual bool activate();

    AccessibilityProperties properties;
    // In the window's coordinates.
    Rect frame;

private:
    std::weak_ptr<View> container_;
};

}  // namespace platform::ui
