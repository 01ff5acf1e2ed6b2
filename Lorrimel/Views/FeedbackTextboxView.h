// The comment box of the feedback form: a text view that shows the placeholder ("FEEDBACK_TEXTBOX_HEADER",
// "Feedback" by default) in gray9 until editing first begins, which empties it once; the placeholder is
// never put back.
//
// Thread safety: main thread only.
#pragma once

#include "Lorrimel/Views/FeedbackContentBaseView.h"
#include "Platform/UI/TextView.h"

namespace lorrimel {

class LORRIMEL_EXPORT FeedbackTextboxView : public FeedbackContentBaseView, public platform::ui::TextViewDelegate {
public:
    explicit FeedbackTextboxView(platform::ui::Rect frame = {});

    const std::shared_ptr<platform::ui::TextView>& textView() const { return textView_; }
    // True from construction until editing first begins: the text view's text is then the placeholder.
    bool isPlaceholderPresent() const { return isPlaceholderPresent_; }
    void setPlaceholderPresent(bool present) { isPlaceholderPresent_ = present; }
    // Makes the text view the first responder; answers true.
    bool becomeFirstResponder();
    void textViewDidBeginEditing(platform::ui::TextView& textView) override;

protected:
    void commonInit() override;

private:
    void insertPlaceholderText(platform::ui::TextView& textView);

    const std::shared_ptr<platform::ui::TextView> textView_;
    bool isPlaceholderPresent_ = false;
};

}  // namespace lorrimel
