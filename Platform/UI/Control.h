// A view that sends events to closures. Nothing is touched: tests and the driver send the events.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/View.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::ui {

enum class ControlEvents : uint32_t {
    touchDown = 1,
    touchUpInside = 64,
    touchUpOutside = 128,
    touchCancel = 256,
    valueChanged = 4096,
    editingChanged = 131072
};
constexpr ControlEvents operator|(ControlEvents a, ControlEvents b) { return ControlEvents(uint32_t(a) | uint32_t(b)); }

enum class ControlState : uint8_t { normal = 0, highlighted = 1, disabled = 2, selected = 4 };

class PLATFORM_UI_EXPORT Control : public View {
public:
    using Action = std::function<void(Control& sender, ControlEvents event)>;

    using View::View;

    // Registers `action` for every event in `events`; `actionName` is kept as data ("onTap").
    void addAction(ControlEvents events, Action action, std::string actionName = {});
    // Runs every action registered for `event`, in registration order.
    void sendActions(ControlEvents event);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);

private:
    struct Registration {
        ControlEvents events;
        Action action;
        std::string name;
    };
    std::vector<Registration> actions_;
    bool enabled_ = true, selected_ = false, highlighted_ = false;
};

}  // namespace platform::ui
