/*
 * Fills a view from a registered layout and keeps it in step with calls to configure. Creation
 * runs didInit and then commonInit, which connects and styles the outlets; configure relies on
 * that, as it uses the pill and the title label without checking them. The spinner is handled
 * apart from configure, through two methods that move their work to the main thread.
 */
#include "Jorvale/TitleHeader/MobileHomeTitleHeaderView.h"

#include "Jorvale/Extensions/MainThread.h"
#include "Jorvale/Extensions/Palette.h"
#include "Jorvale/TitleHeader/TitleHeaderLayout.h"
#include "Jorvale/Utilities/BundleHelper.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/Nib.h"

#include <stdexcept>

namespace jorvale {

namespace ui = platform::ui;

std::shared_ptr<MobileHomeTitleHeaderView> MobileHomeTitleHeaderView::make(const TitleViewModel& viewModel) {
    auto header = ui::make<MobileHomeTitleHeaderView>(ui::Rect{});
    header->configure(viewModel, std::nullopt);
    return header;
}

MobileHomeTitleHeaderView::MobileHomeTitleHeaderView(ui::Rect frame) : View(frame) {}

void MobileHomeTitleHeaderView::didInit() {
    View::didInit();
    commonInit();
}

void MobileHomeTitleHeaderView::commonInit() {
    // Registration must come before instantiate, which looks the layout up by name; repeating it
    // for each header is harmless.
    registerTitleHeaderLayout();
    // The layout's returned views are not kept here: the strong contentView outlet holds the tree
    // until it is added below.
    ui::Nib::instantiate(*jorvaleBundle(), "TitleHeaderView", this);
    auto pill = nameButton.lock();
    auto title = titleLabel.lock();
    auto spinner = activityView.lock();
    if (!contentView || !pill || !title || !spinner) {
        throw std::logic_error("the \"TitleHeaderView\" layout lacks an outlet");
    }
    // From here the content view follows this view's bounds through its autoresizing mask, so a
    // header made with a zero frame grows once it is given a size.
    addSubview(contentView);
    contentView->setFrame(bounds());
    contentView->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth | ui::AutoresizingMask::flexibleHeight);

    pill->userInteractionEnabled = false;
    pill->layer().setCornerRadius(4);
    pill->layer().setMasksToBounds(true);
    pill->titleLabel()->setFont(ui::Font::system(14, ui::FontWeight::semibold));
    pill->setTintColor(ui::Color::white());
    pill->contentEdgeInsets = {2, 6, 2, 6};

    title->setFont(ui::Font::system(20, ui::FontWeight::semibold));
    title->setTextColor(UIColorPalette::gray13());

    spinner->setHidden(true);
}

void MobileHomeTitleHeaderView::configure(const TitleViewModel& viewModel, std::optional<ui::SymbolicTraits> traits) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto pill = nameButton.lock();
    auto title = titleLabel.lock();
    // Without a foreground colour the tint stays as it was: white after set-up, or the colour of
    // an earlier configure.
    if (viewModel.foregroundColor()) pill->setTintColor(*viewModel.foregroundColor());
    pill->setBackgroundColor(viewModel.backgroundColor());
    pill->setTitle(viewModel.name());
    title->setText(viewModel.title());
    if (traits) {
        // Traits build on the label's current font, so they add up over calls: after one configure
        // with italic, another without traits stays italic. The size is set again to keep it, 20
        // points after set-up.
        const ui::Font current = title->font();  // the platform's fonts take every trait asked here
        title->setFont(current.withTraits(*traits).withSize(current.pointSize()));
    }
    // Assignment replaces the whole set, so assistive technology no longer hears the pill as a
    // button.
    pill->accessibility().traits = ui::AccessibilityTraits::header;
}

void MobileHomeTitleHeaderView::startAnimation() {
    // The closure holds a strong reference, so the view outlives a wait in the queue.
    runOnMainThread([self = self()] {
        if (auto spinner = self->activityView.lock()) {
            spinner->setHidden(false);
            spinner->startAnimating();
        }
    });
}

void MobileHomeTitleHeaderView::stopAnimation() {
    runOnMainThread([self = self()] {
        if (auto spinner = self->activityView.lock()) {
            // The reverse order of startAnimation: the spinner stops before it is hidden.
            spinner->stopAnimating();
            spinner->setHidden(true);
        }
    });
}

double MobileHomeTitleHeaderView::titleLabelHeight() const {
    auto title = titleLabel.lock();
    // The height is that of the last layout pass, so it can lag behind a text set since then; 0
    // stands for a label that is gone.
    return title ? title->frame().size.height : 0;
}

std::shared_ptr<MobileHomeTitleHeaderView> MobileHomeTitleHeaderView::self() {
    return std::static_pointer_cast<MobileHomeTitleHeaderView>(shared_from_this());
}

}  // namespace jorvale
