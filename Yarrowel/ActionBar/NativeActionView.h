// One entry of the action bar: a round icon with a one-line title under it, covered by a transparent
// button that takes the touches. It shows its action, or the More look when the bar makes it the More
// entry; the joystick's bubble shows it inverted. Picks go to its delegate (the bar).
//
// Content refreshes (normal(), setMore(), the arrival of the icon pair) are queued on the main queue and
// run after the current turn; invert() shows the inverted look at once, and it stays shown when a refresh
// queued before it runs (that refresh applies its texts, then the inverted look again). The icon pair is
// made by ActionBarImageUtil and always stored on the main queue, whatever thread
// the image provider answers on.
//
// Ownership: the delegate is held weakly; the appearance and the image provider are shared with the bar.
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/View.h"
#include "Yarrowel/Configuration/YarrowelAppearance.h"
#include "Yarrowel/Configuration/YarrowelImageProvider.h"
#include "Yarrowel/Export.h"
#include "Yarrowel/Images/ActionBarImage.h"
#include "Yarrowel/Models/ActionModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class Button;
class ImageView;
class Label;
class LayoutConstraint;
}  // namespace platform::ui

namespace yarrowel {

class NativeActionView;

class YARROWEL_EXPORT NativeActionViewDelegate {
public:
    virtual ~NativeActionViewDelegate() = default;
    virtual void didSelectImage(NativeActionView& view) = 0;
};

class YARROWEL_EXPORT NativeActionView : public platform::ui::View {
public:
    // Built in didInit(): subviews, constraints, button actions, identifiers, then the icons are asked for
    // and a first content refresh is queued.
    NativeActionView(ActionModel action, std::shared_ptr<const YarrowelAppearance> appearance,
                     std::shared_ptr<YarrowelImageProvider> imageProvider);
    void didInit() override;

    std::weak_ptr<NativeActionViewDelegate> delegate;
    const ActionModel& action() const { return action_; }

    bool isCompact() const { return isCompact_; }
    // Compact mode hides the icon (opacity 0, height 0) at once; titles and images are left alone.
    void setCompact(bool compact);
    bool isMore() const { return isMore_; }
    // Stores the role and queues a content refresh for it.
    void setMore(bool more);

    // Queues a content refresh for the current role: the entry returns to its normal look.
    void normal();
    // Shows the inverted icon (nothing before the icons arrived) and a white title at once.
    void invert();
    // The title's text, or the empty text.
    std::string actionLabel() const;

    // The button's targets: press feedback and the pick.
    void highlight();
    void unhighlight();
    void didSelect();

    std::shared_ptr<platform::ui::Button> coverButton() const { return coverButton_; }
    std::shared_ptr<platform::ui::Label> label() const { return label_; }
    std::shared_ptr<platform::ui::ImageView> imageView() const { return imageView_; }
    const std::optional<ActionBarImage>& barImage() const { return barImage_; }
    std::string debugName() const override { return "NativeActionView"; }

private:
    void buildSubviews();
    void connectButton();
    void loadImages();
    // Queues the refresh for `more`; the generation tells a refresh queued before an invert() apart.
    void applyContent(bool more);
    void refresh(bool more, uint64_t generation);
    void showInverted();
    void setPressedOpacity(double opacity);

    ActionModel action_;
    std::shared_ptr<const YarrowelAppearance> appearance_;
    std::shared_ptr<YarrowelImageProvider> imageProvider_;
    std::shared_ptr<platform::ui::Button> coverButton_;
    std::shared_ptr<platform::ui::Label> label_;
    std::shared_ptr<platform::ui::ImageView> imageView_;
    std::optional<ActionBarImage> barImage_;
    std::shared_ptr<platform::ui::LayoutConstraint> imageViewHeightConstraint_;
    bool isCompact_ = false, isMore_ = false;
    platform::ui::Color textColor_;
    uint64_t generation_ = 0, invertedAt_ = 0;
};

}  // namespace yarrowel
