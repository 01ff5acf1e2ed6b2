// The consent row of the feedback form: the fixed consent text and a switch that only the user turns on.
//
// Thread safety: main thread only.
#pragma once

#include "Lorrimel/Views/FeedbackContentBaseView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Switch.h"

namespace lorrimel {

class LORRIMEL_EXPORT FeedbackToggleView : public FeedbackContentBaseView {
public:
    explicit FeedbackToggleView(platform::ui::Rect frame = {});

    const std::shared_ptr<platform::ui::Label>& label() const { return label_; }
    const std::shared_ptr<platform::ui::Switch>& toggle() const { return toggle_; }

protected:
    void commonInit() override;

private:
    const std::shared_ptr<platform::ui::Label> label_;
    const std::shared_ptr<platform::ui::Switch> toggle_;
};

}  // namespace lorrimel
