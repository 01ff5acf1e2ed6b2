/*
 * Builds a centred question card and passes its No and Yes taps to the callbacks onNo and onYes.
 * The constructor creates and styles the views, so config() can fill in the question and icon
 * before the view is loaded. viewDidLoad() wires the taps and then lays the card out from the
 * outside in: setupAlertView() places the card, its vertical stack and the footer, and
 * setupButtonStackView() fills the footer.
 */
#include "Lorrimel/ViewControllers/FeedbackAlertViewController.h"

#include "Lorrimel/Classes/LocalizationUtil.h"
#include "Outside/Marrowind/DesignTokens.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Make.h"

namespace lorrimel {

namespace ui = platform::ui;

namespace {

// A missing colour stays missing instead of turning into a default, which leaves the decision to
// the caller: the background setters are handed the optional as it is, while the message text
// colour is checked first.
std::optional<ui::Color> uiColor(std::optional<outside::marrowind::Color> color) {
    if (!color) return std::nullopt;
    return ui::Color(color->red, color->green, color->blue, color->alpha);
}

// The static is built on the first call and lives until the program ends, so the returned
// reference stays valid. The divider and the border of the No button share it.
const ui::Color& dividerGrey() {
    static const ui::Color grey(0.898, 0.898, 0.898, 1);
    return grey;
}

// Holds what both answers have in common; titles and colours differ and are set in the
// constructor.
void styleAnswerButton(ui::Button& button) {
    button.setTranslatesAutoresizingMaskIntoConstraints(false);
    button.layer().setBorderWidth(1);
    button.layer().setCornerRadius(5);
    button.titleLabel()->setFont(ui::Font::system(16, ui::FontWeight::regular));
}

}  // namespace

// Creates and styles the views but attaches no tap handlers: those need shared_from_this(), which
// cannot work until a shared_ptr owns the finished object, so they wait for viewDidLoad().
FeedbackAlertViewController::FeedbackAlertViewController()
    : alertView_(ui::make<ui::View>()),
      alertStackview_(ui::make<ui::StackView>()),
      iconView_(ui::make<ui::ImageView>()),
      messageView_(ui::make<ui::Label>()),
      footerView_(ui::make<ui::View>()),
      buttonStackview_(ui::make<ui::StackView>()),
      yesButton_(ui::make<ui::Button>(ui::ButtonType::system)),
      noButton_(ui::make<ui::Button>(ui::ButtonType::system)),
      divider_(ui::make<ui::View>()) {
    alertView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    alertView_->setBackgroundColor(uiColor(outside::marrowind::qvdsBackgroundColor(19)));
    alertView_->layer().setCornerRadius(5);
    alertStackview_->setTranslatesAutoresizingMaskIntoConstraints(false);
    alertStackview_->axis = ui::Axis::vertical;
    alertStackview_->alignment = ui::StackAlignment::center;
    alertStackview_->spacing = 14;
    alertStackview_->setBackgroundColor(ui::Color::white());
    alertStackview_->layer().setCornerRadius(5);
    iconView_->setContentMode(ui::ContentMode::scaleAspectFit);
    iconView_->layer().setCornerRadius(5);
    // Default question, shown unless config() replaces it.
    messageView_->setText("Did you enjoy using Quorvane ?");
    messageView_->textAlignment = ui::TextAlignment::center;
    messageView_->setFont(ui::Font::system(24, ui::FontWeight::light));
    messageView_->numberOfLines = 0;
    messageView_->lineBreakMode = ui::LineBreakMode::byWordWrapping;
    messageView_->adjustsFontSizeToFitWidth = true;
    // setTextColor() is given a plain colour, so without one the label keeps the colour it already
    // has.
    if (auto color = uiColor(outside::marrowind::qvdsColorText(6))) messageView_->setTextColor(*color);
    footerView_->setBackgroundColor(uiColor(outside::marrowind::qvdsBackgroundColor(9)));
    footerView_->layer().setCornerRadius(5);
    buttonStackview_->setTranslatesAutoresizingMaskIntoConstraints(false);
    buttonStackview_->axis = ui::Axis::horizontal;
    buttonStackview_->alignment = ui::StackAlignment::center;
    buttonStackview_->distribution = ui::StackDistribution::fill;
    buttonStackview_->spacing = 11;
    buttonStackview_->setBackgroundColor(ui::Color::clear());
    divider_->setTranslatesAutoresizingMaskIntoConstraints(false);
    divider_->setBackgroundColor(dividerGrey());
    styleAnswerButton(*yesButton_);
    yesButton_->setTitle(lorrimelText("LABEL_YES", "Yes"));
    yesButton_->setTintColor(uiColor(outside::marrowind::qvdsColorText(43)));
    yesButton_->layer().setBorderColor(uiColor(outside::marrowind::qvdsColorText(43)));
    yesButton_->setBackgroundColor(uiColor(outside::marrowind::qvdsBackgroundColor(20)));
    styleAnswerButton(*noButton_);
    noButton_->setTitle(lorrimelText("LABEL_NO", "No"));
    noButton_->setTintColor(uiColor(outside::marrowind::qvdsColorText(49)));
    noButton_->layer().setBorderColor(dividerGrey());
}

// Writes straight into views that exist since construction. A later call replaces all three
// values, so passing no icon also clears one set earlier.
void FeedbackAlertViewController::config(const std::string& text, std::optional<ui::Image> icon,
                                         ui::Color iconBackgroundColor) {
    messageView_->setText(text);
    iconView_->setImage(std::move(icon));
    iconView_->setBackgroundColor(iconBackgroundColor);
}

// The callbacks are called without a check, and an empty std::function throws
// std::bad_function_call. To ignore an answer, keep the default lambda instead of assigning
// nullptr.
void FeedbackAlertViewController::didTapNo() { onNo(); }
void FeedbackAlertViewController::didTapYes() { onYes(); }

void FeedbackAlertViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("Give feedback to Quorvane");
    view()->setBackgroundColor(ui::Color::white(0.25, 0.75));
    // The controller owns the buttons and the buttons hold these handlers, so a strong capture
    // would form a cycle that keeps the controller alive for good.
    std::weak_ptr<FeedbackAlertViewController> weak =
        std::static_pointer_cast<FeedbackAlertViewController>(shared_from_this());
    yesButton_->addAction(ui::ControlEvents::touchUpInside, [weak](ui::Control&, ui::ControlEvents) {
        if (auto self = weak.lock()) self->didTapYes();
    }, "didTapYes");
    noButton_->addAction(ui::ControlEvents::touchUpInside, [weak](ui::Control&, ui::ControlEvents) {
        if (auto self = weak.lock()) self->didTapNo();
    }, "didTapNo");
    setupAlertView();
    setupButtonStackView();
}

void FeedbackAlertViewController::setupAlertView() {
    const auto& root = view();
    // The views are nested before any constraint is activated, because both ends of a constraint
    // need a common ancestor.
    root->addSubview(alertView_);
    alertView_->addSubview(alertStackview_);
    alertStackview_->addArrangedSubview(iconView_);
    alertStackview_->addArrangedSubview(messageView_);
    alertStackview_->addArrangedSubview(footerView_);
    // Replaces the general gap of 14 below the message; the gap between icon and message stays 14.
    alertStackview_->setCustomSpacing(32, *messageView_);
    // The card gets no height of its own but follows the stack: its top lies 14 above the stack's
    // and the bottoms coincide, so the footer sits flush with the card's lower edge.
    ui::LayoutConstraint::activate({
        alertView_->centerXAnchor().constraint(root->centerXAnchor()),
        alertView_->centerYAnchor().constraint(root->centerYAnchor()),
        alertView_->topAnchor().constraint(alertStackview_->topAnchor(), -14),
        alertView_->bottomAnchor().constraint(alertStackview_->bottomAnchor()),
        iconView_->widthAnchor().constraint(44),
        iconView_->heightAnchor().constraint(44),
    });
    // A fixed width on a pad, otherwise 56 free on each side: a root 390 wide gives a card of 390
    // - 112 = 278.
    if (ui::Application::shared().currentDevice().idiom == ui::Idiom::pad) {
        ui::LayoutConstraint::activate({alertView_->widthAnchor().constraint(370)});
    } else {
        ui::LayoutConstraint::activate({alertView_->leadingAnchor().constraint(root->leadingAnchor(), 56),
                                        alertView_->trailingAnchor().constraint(root->trailingAnchor(), -56)});
    }
    // The message is 28 narrower than the card, 342 for a card of 370. The stack has no horizontal
    // constraint itself; centring the footer on the card is what holds it in place.
    ui::LayoutConstraint::activate({
        messageView_->widthAnchor().constraint(alertView_->widthAnchor(), 1, -28),
        footerView_->widthAnchor().constraint(alertView_->widthAnchor()),
        footerView_->centerXAnchor().constraint(alertView_->centerXAnchor()),
    });
}

void FeedbackAlertViewController::setupButtonStackView() {
    buttonStackview_->addArrangedSubview(noButton_);
    buttonStackview_->addArrangedSubview(yesButton_);
    footerView_->addSubview(divider_);
    footerView_->addSubview(buttonStackview_);
    // Being 14 below the footer's top and centred vertically, the button row also ends 14 above
    // the bottom, so buttons 35 high make a footer of 63. With margins of 10, a gap of 11 and
    // equal widths, a footer of 370 gives each button (370 - 20 - 11) / 2 = 169.5.
    ui::LayoutConstraint::activate({
        divider_->centerXAnchor().constraint(footerView_->centerXAnchor()),
        divider_->topAnchor().constraint(footerView_->topAnchor()),
        divider_->widthAnchor().constraint(footerView_->widthAnchor()),
        divider_->heightAnchor().constraint(1),
        buttonStackview_->leadingAnchor().constraint(footerView_->leadingAnchor(), 10),
        buttonStackview_->trailingAnchor().constraint(footerView_->trailingAnchor(), -10),
        buttonStackview_->topAnchor().constraint(footerView_->topAnchor(), 14),
        buttonStackview_->centerXAnchor().constraint(footerView_->centerXAnchor()),
        buttonStackview_->centerYAnchor().constraint(footerView_->centerYAnchor()),
        noButton_->heightAnchor().constraint(35),
        yesButton_->heightAnchor().constraint(35),
        noButton_->widthAnchor().constraint(yesButton_->widthAnchor()),
    });
}

}  // namespace lorrimel
