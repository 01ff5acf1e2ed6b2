// The composer's row that invites the user to read about privacy: a label and a disclosure arrow; a tap
// anywhere on the row tells the delegate (held weakly).
//
// Thread safety: main thread only.
#pragma once

#include "Lorrimel/Views/FeedbackContentBaseView.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"

namespace lorrimel {

class FeedbackPrivacyCellViewDelegate {
public:
    virtual ~FeedbackPrivacyCellViewDelegate() = default;
    virtual void didTapViewPrivacyPolicy() = 0;
};

class LORRIMEL_EXPORT FeedbackPrivacyCellView : public FeedbackContentBaseView {
public:
    explicit FeedbackPrivacyCellView(platform::ui::Rect frame = {});

    std::weak_ptr<FeedbackPrivacyCellViewDelegate> delegate;
    const std::shared_ptr<platform::ui::Label>& label() const { return label_; }
    const std::shared_ptr<platform::ui::ImageView>& disclosureArrow() const { return disclosureArrow_; }
    // The row's tap: tells the delegate, when it still exists.
    void doAction();

protected:
    void commonInit() override;

private:
    const std::shared_ptr<platform::ui::Label> label_;
    const std::shared_ptr<platform::ui::ImageView> disclosureArrow_;
};

}  // namespace lorrimel
