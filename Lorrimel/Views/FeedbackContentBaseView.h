// The rounded, translucent container every row of the feedback form derives from: a transparent view
// holding `innerContainer` (white at alpha 0.8, corner radius 4) edge to edge. Subclasses add their
// controls in commonInit(), after calling the base version.
//
// Thread safety: main thread only.
#pragma once

#include "Lorrimel/Export.h"
#include "Platform/UI/View.h"

#include <memory>

namespace lorrimel {

class LORRIMEL_EXPORT FeedbackContentBaseView : public platform::ui::View {
public:
    // Made with platform::ui::make<...>(frame); didInit() runs commonInit().
    explicit FeedbackContentBaseView(platform::ui::Rect frame = {});
    void didInit() override;

    const std::shared_ptr<platform::ui::View>& innerContainer() const { return innerContainer_; }

protected:
    virtual void commonInit();

private:
    const std::shared_ptr<platform::ui::View> innerContainer_;
};

}  // namespace lorrimel
