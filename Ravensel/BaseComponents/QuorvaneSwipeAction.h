// One swipe button of a record row: the action type's icon over its text, tinted with the type's colour.
// A tap opens the single URL the button holds itself (a web-link destination through the navigation);
// with no URL (the quick-action button) or several, it calls `onSelect`, and the list shows its choice
// dialog or quick-action sheet.
//
// Not a component of its own: a row's swipe buttons must be buttons themselves, so the list places body()
// in the row's swipe actions.
//
// Thread safety: a value; built and tapped on the main thread.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Ravensel/BaseComponents/ActionInfo.h"
#include "Ravensel/Export.h"

#include <functional>
#include <memory>
#include <vector>

namespace tessaline {
class Navigation;
}

namespace ravensel {

class RAVENSEL_EXPORT QuorvaneSwipeAction {
public:
    QuorvaneSwipeAction(ActionType actionType, std::shared_ptr<tessaline::Navigation> navigation,
                        std::vector<URLAndLabel> urlsAndLabels, std::function<void()> onSelect);

    // The button.
    platform::declarative::Element body() const;

    const ActionType actionType;
    const std::shared_ptr<tessaline::Navigation> navigation;
    const std::vector<URLAndLabel> urlsAndLabels;
    const std::function<void()> onSelect;
};

}  // namespace ravensel
