/*
 * Builds the header's views in code and registers that builder under a nib name. Instantiating the
 * nib runs the builder with the header as owner; it creates the views, constrains them and
 * connects the header's outlets.
 */
#include "Jorvale/TitleHeader/TitleHeaderLayout.h"

#include "Jorvale/TitleHeader/MobileHomeTitleHeaderView.h"
#include "Jorvale/Utilities/BundleHelper.h"
#include "Platform/UI/Nib.h"

#include <any>

namespace jorvale {

namespace ui = platform::ui;

namespace {

std::vector<std::shared_ptr<ui::View>> buildTitleHeaderLayout(const std::any& owner) {
    // The cast needs the exact pointer type and throws std::bad_any_cast for another, even a
    // pointer to a derived class.
    auto* header = std::any_cast<MobileHomeTitleHeaderView*>(owner);
    auto content = ui::make<ui::View>();
    auto pill = ui::make<ui::Button>(ui::ButtonType::custom);
    auto title = ui::make<ui::Label>();
    auto spinner = ui::make<ui::ActivityIndicatorView>();
    for (const std::shared_ptr<ui::View>& view :
         std::initializer_list<std::shared_ptr<ui::View>>{pill, title, spinner}) {
        content->addSubview(view);
        // Otherwise constraints made from the autoresizing mask would conflict with those below.
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    // Heights add up from the top: a pill 20 points high puts the title at 36, and a title 24
    // points high ends the content at 60. The spinner stays at the trailing edge, at least 8
    // points from the title.
    ui::LayoutConstraint::activate({
        pill->topAnchor().constraint(content->topAnchor()),
        pill->leadingAnchor().constraint(content->leadingAnchor()),
        title->topAnchor().constraint(pill->bottomAnchor(), 16),
        title->leadingAnchor().constraint(content->leadingAnchor()),
        spinner->leadingAnchor().constraintGreaterThanOrEqual(title->trailingAnchor(), 8),
        spinner->trailingAnchor().constraint(content->trailingAnchor()),
        spinner->centerYAnchor().constraint(title->centerYAnchor()),
        content->bottomAnchor().constraint(title->bottomAnchor()),
    });
    // The header now shares ownership of the content, which in turn owns the views behind the weak
    // outlets.
    header->contentView = content;
    header->nameButton = pill;
    header->titleLabel = title;
    header->activityView = spinner;
    return {content};
}

}  // namespace

void registerTitleHeaderLayout() {
    const auto bundle = jorvaleBundle();
    if (!ui::Nib::exists(*bundle, "TitleHeaderView")) {
        ui::Nib::registerNib(*bundle, "TitleHeaderView", buildTitleHeaderLayout);
    }
}

}  // namespace jorvale
