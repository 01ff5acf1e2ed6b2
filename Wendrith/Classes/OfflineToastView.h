// The shell's banner for a short message: a box with corners of radius 8 at the top of the visible
// screen's safe area (12 points inside its top, leading and trailing edges), the message and a close
// button, coloured by its toast type. A tap on the box reports the toast's link to the delegate; the
// close button asks the delegate to remove the toast. The view has no timer and never removes itself.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/View.h"
#include "Wendrith/Classes/OfflineToastViewDelegate.h"
#include "Wendrith/Classes/ToastType.h"
#include "Wendrith/Export.h"

#include <memory>
#include <optional>
#include <string>

namespace wendrith {

class WENDRITH_EXPORT OfflineToastView : public platform::ui::View {
public:
    // A toast of `toastType` whose tap reports `toastURL`. Made with platform::ui::make.
    OfflineToastView(ToastType toastType, std::optional<std::string> toastURL);

    void didInit() override;

    ToastType toastType() const { return toastType_; }
    const std::optional<std::string>& toastURL() const { return toastURL_; }
    const std::shared_ptr<platform::ui::View>& contentView() const { return contentView_; }
    const std::shared_ptr<platform::ui::Label>& textLabel() const { return textLabel_; }
    const std::shared_ptr<platform::ui::Button>& closeButton() const { return closeButton_; }

    // Held weakly; read only when the user acts.
    std::weak_ptr<OfflineToastViewDelegate> delegate;

    // Colours the toast for its type, shows `message` ("Default Message" when absent) and adds the toast
    // on top of `view`'s subviews, pinned to the top of its safe area.
    void show(const std::optional<std::string>& message, platform::ui::View& view);
    // The close button's action: asks a living delegate to remove the toast.
    void hide();
    // The box's tap: reports the link to a living delegate when there is one.
    void tapGesture();

private:
    void setUpContent();
    void setUpLabel();
    void setUpCloseButton();
    void pin(platform::ui::View& view);

    ToastType toastType_;
    std::optional<std::string> toastURL_;
    std::shared_ptr<platform::ui::Label> textLabel_;
    std::shared_ptr<platform::ui::Button> closeButton_;
    std::shared_ptr<platform::ui::View> contentView_;
};

}  // namespace wendrith
