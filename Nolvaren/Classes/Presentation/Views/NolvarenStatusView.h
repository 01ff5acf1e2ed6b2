// The pending-change strip of a record's view page: a white, rounded bar 44 points high with a grey
// information icon 18 points in from its leading edge and one line of near-black text 18 points after
// the icon. The owner writes the text through messageView() and decides when the strip shows.
//
// Make it with platform::ui::make<NolvarenStatusView>(); it is placed by constraints.
//
// Thread safety: main thread only.
#pragma once

#include "Nolvaren/Export.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/View.h"

#include <memory>

namespace nolvaren {

class NOLVAREN_EXPORT NolvarenStatusView : public platform::ui::View {
public:
    NolvarenStatusView();
    void didInit() override;

    const std::shared_ptr<platform::ui::ImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<platform::ui::Label>& messageView() const { return messageView_; }
    std::string debugName() const override { return "NolvarenStatusView"; }

private:
    const std::shared_ptr<platform::ui::ImageView> iconView_;
    const std::shared_ptr<platform::ui::Label> messageView_;
};

}  // namespace nolvaren
