// The enjoyment prompt: a card with an icon, the question and the No and Yes buttons, over a dimmed
// background. Taps beside the card do nothing; each button runs its callback and leaves the card up
// until its presenter dismisses it.
//
// Thread safety: main thread only.
#pragma once

#include "Lorrimel/Export.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/StackView.h"
#include "Platform/UI/ViewController.h"

#include <functional>
#include <optional>

namespace lorrimel {

class LORRIMEL_EXPORT FeedbackAlertViewController : public platform::ui::ViewController {
public:
    FeedbackAlertViewController();
    void viewDidLoad() override;

    std::function<void()> onYes = [] {};
    std::function<void()> onNo = [] {};

    // Sets the question, the icon (none shows no icon) and the icon's background.
    void config(const std::string& text, std::optional<platform::ui::Image> icon, platform::ui::Color iconBackgroundColor);
    void didTapNo();
    void didTapYes();

    const std::shared_ptr<platform::ui::View>& alertView() const { return alertView_; }
    const std::shared_ptr<platform::ui::ImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<platform::ui::Label>& messageView() const { return messageView_; }
    const std::shared_ptr<platform::ui::Button>& yesButton() const { return yesButton_; }
    const std::shared_ptr<platform::ui::Button>& noButton() const { return noButton_; }

private:
    void setupAlertView();
    void setupButtonStackView();

    const std::shared_ptr<platform::ui::View> alertView_;
    const std::shared_ptr<platform::ui::StackView> alertStackview_;
    const std::shared_ptr<platform::ui::ImageView> iconView_;
    const std::shared_ptr<platform::ui::Label> messageView_;
    const std::shared_ptr<platform::ui::View> footerView_;
    const std::shared_ptr<platform::ui::StackView> buttonStackview_;
    const std::shared_ptr<platform::ui::Button> yesButton_;
    const std::shared_ptr<platform::ui::Button> noButton_;
    const std::shared_ptr<platform::ui::View> divider_;
};

}  // namespace lorrimel
