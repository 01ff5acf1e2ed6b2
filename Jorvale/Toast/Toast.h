// A short message over a screen: a rounded box coloured by the message's kind (success, error, warning,
// information) with the message and a close button. Toast::show builds one from the kit's "Toast" layout,
// adds it to the host view inside the given insets and announces the message. A toast stays until it is
// removed from its superview (the close button does that through handleToastTap); there is no timer, and
// toasts shown one after another overlap independently.
//
// Ownership: the host view keeps the toast; the outlets are weak, the toast's subtree owns their views.
//
// Thread safety: main thread only.
#pragma once

#include "Jorvale/Export.h"
#include "Jorvale/Toast/ToastConfiguration.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/View.h"

#include <memory>
#include <optional>

namespace jorvale {

class JORVALE_EXPORT Toast : public platform::ui::View {
public:
    // The box colour of each kind: success salemTransparent95, error flushMahoganyTransparent95, warning
    // koromiko, info kashmirBlueTransparent95.
    static const platform::ui::Color& boxColor(ToastType type);

    // Makes a toast with a zero frame, sets its message and box colour, gives the close button
    // `configuration.closeImage` tinted white when there is one, adds the toast to `host` pinned by the
    // visual formats "H:|-<left>-[toast]-<right>-|" and "V:|-<top>-[toast]-<bottom>-|" (each inset in the
    // decimal form of a double: 16 is "16.0"), then posts one accessibility announcement of the message.
    // REQUIRES: the insets are finite and not negative.
    static void show(platform::ui::View& host, platform::ui::EdgeInsets offset,
                     const ToastConfiguration& configuration);

    explicit Toast(platform::ui::Rect frame = {});
    // The common set-up: loads the "Toast" layout of the kit's bundle with this toast as owner, fills the
    // toast with its content view and styles the box, the label and the close button. Throws
    // std::logic_error when the layout lacks one of the content view, box, label and close button.
    void didInit() override;

    // Dismisses the toast: removes it from its superview. The layout's close button calls it.
    void handleToastTap();

    // The close button's image for the normal state. Setting one also tints the button white.
    virtual std::optional<platform::ui::Image> closeButtonIcon() const;
    virtual void setCloseButtonIcon(std::optional<platform::ui::Image> icon);

    // Outlets, connected by the layout.
    std::weak_ptr<platform::ui::View> contentView;
    std::weak_ptr<platform::ui::View> toastContainer;
    std::weak_ptr<platform::ui::Label> textLabel;
    std::weak_ptr<platform::ui::Button> closeButton;
    std::weak_ptr<platform::ui::LayoutConstraint> topLayoutConstraint;
};

}  // namespace jorvale
