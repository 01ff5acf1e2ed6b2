/*
 * Builds a swipe button whose tap either navigates or hands over to a callback, depending on how
 * many URLs it holds.
 */
#include "Ravensel/BaseComponents/QuorvaneSwipeAction.h"

#include "Platform/Declarative/Builders.h"
#include "Tessaline/Link.h"
#include "Tessaline/Navigation.h"

namespace ravensel {

namespace d = platform::declarative;

QuorvaneSwipeAction::QuorvaneSwipeAction(ActionType actionType, std::shared_ptr<tessaline::Navigation> navigation,
                                         std::vector<URLAndLabel> urlsAndLabels, std::function<void()> onSelect)
    : actionType(actionType),
      navigation(std::move(navigation)),
      urlsAndLabels(std::move(urlsAndLabels)),
      onSelect(std::move(onSelect)) {}

d::Element QuorvaneSwipeAction::body() const {
    // The closure copies what it needs, because a tap can come after this value is gone.
    auto tapped = [navigation = navigation, pairs = urlsAndLabels, onSelect = onSelect] {
        // Anything but exactly one pair goes to the callback, so front() below is not reached with
        // an empty vector. An empty callback or a null navigation makes the tap do nothing.
        if (pairs.size() != 1) {
            if (onSelect) onSelect();
            return;
        }
        if (navigation) navigation->go(tessaline::Link(pairs.front().url, std::nullopt, std::nullopt));
    };
    auto label = d::vstack(d::StackSpec{}, d::image(icon(actionType)), d::text(actionName(actionType)));
    return d::button(std::move(tapped), std::move(label))
        .tint(tint(actionType))
        .accessibilityIdentifier(std::string(a11yId(actionType)));
}

}  // namespace ravensel
