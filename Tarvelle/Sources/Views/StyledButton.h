// The outlined push button of the developer screens: a localized label (with an optional image asset of
// the main bundle before it) in the headline font, padded 10 above and below and `leadingTrailingPadding`
// at the sides, drawn in `strokeColor` over `backgroundColor` inside a rounded outline (radius 3, line 1.5)
// of `borderColor`; the whole in a horizontal stack with the default padding around it. Each tap runs
// `onClick`.
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Platform/UI/Color.h"
#include "Tarvelle/Export.h"

#include <functional>
#include <optional>
#include <string>

namespace tarvelle {

// The arguments of a StyledButton that have defaults: no image, white fill, #0176D3 text, #DDDBDA
// outline, side padding 34.
struct TARVELLE_EXPORT StyledButtonStyle {
    static platform::ui::Color defaultStrokeColor();
    static platform::ui::Color defaultBorderColor();

    std::optional<std::string> imageName = std::nullopt;
    platform::ui::Color backgroundColor = platform::ui::Color::white();
    platform::ui::Color strokeColor = defaultStrokeColor();
    platform::ui::Color borderColor = defaultBorderColor();
    double leadingTrailingPadding = 34;
};

class TARVELLE_EXPORT StyledButton : public platform::declarative::Component {
public:
    using Style = StyledButtonStyle;

    // `text` is a localization key.
    StyledButton(std::string text, std::function<void()> onClick, Style style = {});

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const std::string text;
    const std::optional<std::string> imageName;
    const platform::ui::Color backgroundColor;
    const platform::ui::Color strokeColor;
    const platform::ui::Color borderColor;
    const double leadingTrailingPadding;
    const std::function<void()> onClick;

private:
    platform::declarative::Element label() const;
};

}  // namespace tarvelle
