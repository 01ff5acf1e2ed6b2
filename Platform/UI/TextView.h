// A scrolling, editable text. Nothing is laid out: the text, its font and colours are recorded. Typing
// comes from the test driver's type(), which makes the view the first responder and then changes the text
// one character at a time, telling the text delegate (held weakly) of each change.
//
// At most one text view is the first responder at a time: becoming it makes the previous one resign.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Color.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ScrollView.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace platform::ui {

class TextView;

class PLATFORM_UI_EXPORT TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual void textViewDidBeginEditing(TextView& textView);
    // After a user's change of the text (never after setText).
    virtual void textViewDidChange(TextView& textView);
    virtual void textViewDidEndEditing(TextView& textView);
};

class PLATFORM_UI_EXPORT TextView : public ScrollView {
public:
    const std::string& text() const { return text_; }
    // Replaces the text without telling the delegate; the selection moves to the end.
    void setText(std::string text);
    Font font = Font::system(Font::labelFontSize);
    Color textColor = Color::black();
    EdgeInsets textContainerInset{8, 0, 8, 0};
    bool isEditable = true;
    // Byte offset and length in the UTF-8 text.
    std::pair<size_t, size_t> selectedRange;
    std::weak_ptr<TextViewDelegate> textDelegate;

    // Starts editing (textViewDidBeginEditing); false when not editable. True, with nothing told, when
    // already the first responder.
    bool becomeFirstResponder();
    // Ends editing (textViewDidEndEditing); false when not the first responder.
    bool resignFirstResponder();
    bool isFirstResponder() const;
    // A user's typing at the selection, as one change; nothing unless this is the first responder.
    void insertText(std::string_view typed);

private:
    std::string text_;
};

}  // namespace platform::ui
