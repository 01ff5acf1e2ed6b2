// A view that shows a text. Nothing is measured or wrapped: the text, font and colour are data.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/View.h"

#include <optional>
#include <string>

namespace platform::ui {

class PLATFORM_UI_EXPORT Label : public View {
public:
    using View::View;

    std::optional<std::string> text() const { return text_; }
    void setText(std::optional<std::string> text);
    Font font() const { return font_; }
    void setFont(Font font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color);

    int numberOfLines = 1;  // 0 = no limit
    bool adjustsFontSizeToFitWidth = false;

private:
    std::optional<std::string> text_;
    Font font_ = Font::system(Font::labelFontSize);
    Color textColor_ = Color::system(SystemColor::label);
};

}  // namespace platform::ui
