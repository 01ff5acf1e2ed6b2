// The nib-loaded half of MobileHomeCardEditModeView, apart from the header kit's types: making the view
// loads the kit's layout "MobileHomeCardEditModeView" with the view as owner, which connects
// `contentView` and `titleHeaderView` (a header view from makeTitleHeaderView(), pinned to the content
// view's top, leading and trailing edges); then the content view is added with the view's bounds as its
// frame and resizes with it (flexible width and height, mask 18).
//
// Ownership: the view owns its content view; the header belongs to the content view and is referred to
// weakly.
//
// Thread safety: main thread only, like every view.
#pragma once

#include "Jorvale/Export.h"
#include "Platform/UI/View.h"

#include <memory>

namespace jorvale {

class JORVALE_EXPORT MobileHomeCardEditModeViewBase : public platform::ui::View {
public:
    void didInit() override;

    std::shared_ptr<platform::ui::View> contentView;
    // Not read by the kit.
    double cardTitleLabelSize = 20;

protected:
    // The header view the layout places in the content view.
    virtual std::shared_ptr<platform::ui::View> makeTitleHeaderView() const = 0;
    std::shared_ptr<platform::ui::View> titleHeader() const { return titleHeaderView_.lock(); }

private:
    friend struct EditModeNib;
    std::weak_ptr<platform::ui::View> titleHeaderView_;
};

}  // namespace jorvale
