// The error view of a page or a card: the framework's "loadingErrorImage", an optional bold title, the
// error text and an optional "try again" button, centred in a vertical stack. The page style is inset 24
// points (leading, trailing, bottom), raised by 50 points, over "#F3F2F2"; the card style is inset 16
// points over white. Either fills the space it is given and extends under the safe areas.
//
// Its default error text and its button title are the tokens "$rvl_uem_error_text" and
// "$rvl_uem_error_try_again", resolved once per process, at first use, with the framework's own bundle as
// fallback.
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Ravensel/Export.h"

#include <functional>
#include <optional>
#include <string>

namespace ravensel {

enum class ErrorViewStyle { card, page };

class RAVENSEL_EXPORT RVLErrorView : public platform::declarative::Component {
public:
    struct Constant {
        static const std::string& errorText();
        static const std::string& tryAgainText();
    };

    // An absent `errorText` shows Constant::errorText().
    RVLErrorView(ErrorViewStyle viewStyle, bool showButton, std::optional<std::string> title,
                 std::optional<std::string> errorText, std::function<void()> buttonAction);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const ErrorViewStyle viewStyle;
    const std::function<void()> buttonAction;
    const bool showButton;
    const std::optional<std::string> title;
    const std::string errorText;
};

}  // namespace ravensel
