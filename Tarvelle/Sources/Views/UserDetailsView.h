// The account details screen: the signed-in account's picture, display name, user name, e-mail, org id
// and org URL, read-only, on one white card in a scroll view over #F3F2F2, titled "account-details-title"
// inline. Each time it comes on screen it re-reads QVUserAccountManager::shared().currentUser().
//
// The picture loads from the model's URL; while it loads, when it fails and when there is none, the
// design system's utility icon 216 in #747474 at size 64 stands in (nothing when the design system has no
// such icon).
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Platform/UI/Image.h"
#include "Tarvelle/Export.h"

#include <optional>
#include <string>

namespace tarvelle {

class TARVELLE_EXPORT UserDetailsView : public platform::declarative::Component {
public:
    static constexpr int kPlaceholderIconNumber = 216;

    UserDetailsView();

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // One labelled line: the localized title in a 100-point column, the value (empty when none) on up to 3
    // lines, at least 60 points high; a 0.5-point gray5 divider below when `showDivider`.
    static platform::declarative::Element row(const std::string& title, const std::optional<std::string>& value,
                                              bool showDivider);

    const std::optional<platform::ui::Image> placeholderProfileImage;
};

}  // namespace tarvelle
