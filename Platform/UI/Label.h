// A view that shows a text. Nothing is measured or wrapped: the text, font and colour are data.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/AttributedString.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/View.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform::ui {

enum class LineBreakMode : uint8_t {
    byWordWrapping,
    byCharWrapping,
    byClipping,
    byTruncatingHead,
    byTruncatingTail,
    byTruncatingMiddle
};
enum class TextAlignment : uint8_t { natural, left, center, right, justified };

class PLATFORM_UI_EXPORT Label : public View {
public:
    using View::View;

    std::optional<std::string> text() const { return text_; }
    // Sets the plain text; the attributed text is dropped.
    void setText(std::optional<std::string> text);
    // The attributed text when one was set last; its plain string is then the label's text.
    std::optional<AttributedString> attributedText() const { return attributedText_; }
    void setAttributedText(std::optional<AttributedString> text);
    Font font() const { return font_; }
    void setFont(Font font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color);

    int numberOfLines = 1;  // 0 = no limit
    bool adjustsFontSizeToFitWidth = false;
    LineBreakMode lineBreakMode = LineBreakMode::byTruncatingTail;
    TextAlignment textAlignment = TextAlignment::natural;

private:
    std::optional<std::string> text_;
    std::optional<AttributedString> attributedText_;
    Font font_ = Font::system(Font::labelFontSize);
    Color textColor_ = Color::system(SystemColor::label);
};

}  // namespace platform::ui
