/*
 * Shows the feedback form and turns its contents into a mail. The presenter sets customization,
 * delegate, navigation and contextProvider from outside; customization has to be there before the
 * view loads for its title to appear, whereas send() looks at it again on each tap. send() takes
 * the form's state through payload(), appends the context text and leaves the handover of the mail
 * to a completion passed to the delegate's dismiss(). A tap on the privacy row comes back through
 * the row's delegate, which is this controller.
 */
#include "Lorrimel/ViewControllers/FeedbackComposerViewController.h"

#include "Ivrendale/Mail.h"
#include "Lorrimel/Classes/LocalizationUtil.h"
#include "Lorrimel/ViewControllers/FeedbackPrivacyViewController.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/NavigationController.h"
#include "Tessaline/Navigation.h"

namespace lorrimel {

namespace ui = platform::ui;

FeedbackComposerViewController::FeedbackComposerViewController()
    : headerView_(ui::make<HeaderView>(ui::Rect{})),
      containerView_(ui::make<ui::View>()),
      backgroundView_(ui::make<ui::ImageView>(ui::Image::named("feedback-sky", lorrimelBundle()))),
      feedbackTextboxView_(ui::make<FeedbackTextboxView>(ui::Rect{})),
      feedbackToggleView_(ui::make<FeedbackToggleView>(ui::Rect{})),
      feedbackPrivacyTextView_(ui::make<FeedbackPrivacyCellView>(ui::Rect{})) {
    headerView_->setBackgroundColor(ui::Color::white());
    backgroundView_->setContentMode(ui::ContentMode::scaleToFill);
}

// Created on first use and not in the constructor, because the handler needs shared_from_this().
// Later calls return the same item, so the controller must already be owned by a shared_ptr at the
// first call.
const std::shared_ptr<ui::BarButtonItem>& FeedbackComposerViewController::sendButton() {
    if (!sendButton_) {
        std::weak_ptr<FeedbackComposerViewController> weak =
            std::static_pointer_cast<FeedbackComposerViewController>(shared_from_this());
        // The controller keeps the item and the item keeps the handler; the weak capture prevents
        // an ownership cycle.
        sendButton_ = std::make_shared<ui::BarButtonItem>(lorrimelText("FEEDBACK_TEXTBOX_SEND", "Send"),
                                                          ui::BarButtonStyle::plain, [weak] {
                                                              if (auto self = weak.lock()) self->send();
                                                          });
    }
    return sendButton_;
}

// Lazy for the same reason as sendButton(), with the same weak capture.
const std::shared_ptr<ui::BarButtonItem>& FeedbackComposerViewController::closeButton() {
    if (!closeButton_) {
        std::weak_ptr<FeedbackComposerViewController> weak =
            std::static_pointer_cast<FeedbackComposerViewController>(shared_from_this());
        closeButton_ = std::make_shared<ui::BarButtonItem>(ui::SystemItem::close, [weak] {
            if (auto self = weak.lock()) self->close();
        });
    }
    return closeButton_;
}

void FeedbackComposerViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // A fallback title: setupUI() overwrites it when a customization is present.
    setTitle("Give feedback to Quorvane");
    navigationItem().setRightBarButtonItem(sendButton());
    navigationItem().setLeftBarButtonItem(closeButton());
    setupUI();
    // The row holds its delegate weakly, so pointing it back at its owner creates no cycle.
    feedbackPrivacyTextView_->delegate = std::static_pointer_cast<FeedbackComposerViewController>(shared_from_this());
}

void FeedbackComposerViewController::setupUI() {
    const auto& root = view();
    root->setBackgroundColor(ui::Color::system(ui::SystemColor::orange));
    // The list's element type is spelled out because the parts have different classes; each
    // pointer converts to the common base View.
    for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>>{
             headerView_, containerView_, backgroundView_, feedbackTextboxView_, feedbackToggleView_,
             feedbackPrivacyTextView_}) {
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    root->addSubview(headerView_);
    root->addSubview(containerView_);
    // The picture is added first so that it lies behind the form rows, which are added after it to
    // the same container.
    containerView_->addSubview(backgroundView_);
    containerView_->addSubview(feedbackTextboxView_);
    containerView_->addSubview(feedbackToggleView_);
    containerView_->addSubview(feedbackPrivacyTextView_);
    const auto& container = containerView_;
    // Rows are chained from top to bottom. Measured from the root's top, the header ends at 44 and
    // the container starts at 45, leaving a line of 1 in which the root's orange shows. The
    // comment box then spans 57 to 257, the switch row 273 to 330 and the privacy row 346 to 390.
    // A changed height moves the rows below it.
    ui::LayoutConstraint::activate({
        headerView_->centerXAnchor().constraint(root->centerXAnchor()),
        headerView_->widthAnchor().constraint(root->widthAnchor()),
        headerView_->topAnchor().constraint(root->topAnchor()),
        headerView_->heightAnchor().constraint(44),
        container->topAnchor().constraint(headerView_->bottomAnchor(), 1),
        container->bottomAnchor().constraint(root->bottomAnchor()),
        container->leadingAnchor().constraint(root->leadingAnchor()),
        container->trailingAnchor().constraint(root->trailingAnchor()),
        backgroundView_->topAnchor().constraint(container->topAnchor()),
        backgroundView_->bottomAnchor().constraint(container->bottomAnchor()),
        backgroundView_->leadingAnchor().constraint(container->leadingAnchor()),
        backgroundView_->trailingAnchor().constraint(container->trailingAnchor()),
        feedbackTextboxView_->topAnchor().constraint(container->topAnchor(), 12),
        feedbackTextboxView_->leadingAnchor().constraint(container->leadingAnchor(), 12),
        feedbackTextboxView_->trailingAnchor().constraint(container->trailingAnchor(), -12),
        feedbackTextboxView_->heightAnchor().constraint(200),
        feedbackToggleView_->topAnchor().constraint(feedbackTextboxView_->bottomAnchor(), 16),
        feedbackToggleView_->leadingAnchor().constraint(container->leadingAnchor(), 12),
        feedbackToggleView_->trailingAnchor().constraint(container->trailingAnchor(), -12),
        feedbackToggleView_->heightAnchor().constraint(57),
        feedbackPrivacyTextView_->topAnchor().constraint(feedbackToggleView_->bottomAnchor(), 16),
        feedbackPrivacyTextView_->leadingAnchor().constraint(container->leadingAnchor(), 12),
        feedbackPrivacyTextView_->trailingAnchor().constraint(container->trailingAnchor(), -12),
        feedbackPrivacyTextView_->heightAnchor().constraint(44),
    });
    if (customization) setTitle(customization->title);
}

// Reads the views at the moment of the call and changes nothing. Without a customization the
// intention is absent and the options are empty, a case send() excludes by returning early.
FeedbackPayload FeedbackComposerViewController::payload() const {
    const auto& typed = feedbackTextboxView_->textView()->text();
    // The placeholder flag is tested as well as the length, so that the hint is not sent as the
    // user's comment. Either case yields "No text provided".
    const bool hasUserText = !feedbackTextboxView_->isPlaceholderPresent() && !typed.empty();
    return FeedbackPayload{customization ? std::optional(toString(customization->intent)) : std::nullopt,
                           customization ? customization->relatedOptions : std::vector<std::string>{},
                           hasUserText ? typed : "No text provided",
                           feedbackToggleView_->toggle()->isOn() ? "true" : "false"};
}

// The recipient and subject come from the customization, so there is no mail to build without it.
void FeedbackComposerViewController::send() {
    if (!customization) return;
    const auto context = contextProvider ? contextProvider->deviceContextAndLogMetadataForEmail() : "No Context Data";
    // The form is read here, before dismissal, so the mail holds what was entered at the time of
    // the tap. The context follows the payload after a blank line.
    const auto body = payload().toEmailText() + " \n\n " + context;
    auto mail = std::make_shared<ivrendale::Mail>(std::vector<std::string>{customization->emailRecipient},
                                                  customization->subject, ivrendale::MailBody(body, false), std::nullopt,
                                                  std::nullopt, tessaline::AnyDestination());
    auto target = delegate.lock();
    if (!target) return;
    // The completion captures its own copies of the navigation pointer and the mail, not the
    // controller, so it still works if the composer is destroyed on dismissal. Without a
    // navigation it returns false and the mail goes nowhere.
    target->dismiss(true, [navigation = navigation, mail] {
        if (!navigation) return false;
        navigation->go(*mail);
        return true;
    });
}

// Passes no completion, so whatever was typed is not turned into a mail.
void FeedbackComposerViewController::close() {
    if (auto target = delegate.lock()) target->dismiss(false, nullptr);
}

void FeedbackComposerViewController::didTapViewPrivacyPolicy() {
    if (auto stack = navigationController()) stack->push(ui::make<FeedbackPrivacyViewController>(), true);
}

}  // namespace lorrimel
