// The card header as a classic view, for classic card views: the kit's "TitleHeaderView" layout (a name
// pill button, a title label and a spinner in a content view) filled from a TitleViewModel. The title is
// the one configure last read; a later change of the holder shows only after another configure. The
// spinner starts hidden; only startAnimation and stopAnimation change it.
//
// Ownership: contentView is strong, the other outlets weak (the content view owns their views).
//
// Thread safety: main thread only, except startAnimation and stopAnimation (any thread).
#pragma once

#include "Jorvale/Export.h"
#include "Jorvale/TitleHeader/TitleViewModel.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/View.h"

#include <memory>
#include <optional>

namespace jorvale {

class JORVALE_EXPORT MobileHomeTitleHeaderView : public platform::ui::View {
public:
    // A header with a zero frame, configured with `viewModel` and no font traits.
    static std::shared_ptr<MobileHomeTitleHeaderView> make(const TitleViewModel& viewModel);

    explicit MobileHomeTitleHeaderView(platform::ui::Rect frame = {});
    // Runs commonInit().
    void didInit() override;

    // Shows `viewModel`: the pill's tint (only when a foreground colour is given), background and title;
    // the title label's text (none when the title is absent); the label's font with `traits` added when
    // given, at its point size; the pill marked as a header alone.
    virtual void configure(const TitleViewModel& viewModel, std::optional<platform::ui::SymbolicTraits> traits);
    // Show and turn the spinner, or stop and hide it: at once on the main thread, else queued on the main
    // queue (keeping the view alive until it runs).
    virtual void startAnimation();
    virtual void stopAnimation();
    // The title label's frame height.
    virtual double titleLabelHeight() const;

    // Outlets, connected by the layout.
    std::weak_ptr<platform::ui::Label> titleLabel;
    std::weak_ptr<platform::ui::Button> nameButton;
    std::weak_ptr<platform::ui::ActivityIndicatorView> activityView;
    std::shared_ptr<platform::ui::View> contentView;

protected:
    // Loads the layout with this view as owner, adds the content view resizing with the view, and styles
    // the pill (not touchable, radius 4, clipped, 14-point semibold title, white tint, insets 2/6/2/6),
    // the title label (20-point semibold, gray13) and hides the spinner. Throws std::logic_error when the
    // layout lacks an outlet.
    virtual void commonInit();

private:
    std::shared_ptr<MobileHomeTitleHeaderView> self();
};

}  // namespace jorvale
