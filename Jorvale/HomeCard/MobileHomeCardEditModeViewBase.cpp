/*
 * Builds the edit-mode card's view tree in code and registers that builder under a nib name, so
 * that didInit can load it through the nib machinery. The view passes itself as the owner; the
 * builder calls back its makeTitleHeaderView() and fills in its two outlets, which must happen
 * before didInit adds the content view.
 */
#include "Jorvale/HomeCard/MobileHomeCardEditModeViewBase.h"

#include "Jorvale/Utilities/BundleHelper.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Nib.h"

#include <any>
#include <mutex>

namespace jorvale {

namespace ui = platform::ui;

// The layout "MobileHomeCardEditModeView" of the kit's bundle: a content view holding the header.
struct EditModeNib {
    static constexpr const char* name = "MobileHomeCardEditModeView";

    static std::vector<std::shared_ptr<ui::View>> build(const std::any& owner) {
        // std::any matches the stored type exactly, so the owner has to be stored as this base
        // pointer, as `this` in didInit is; a pointer to a derived class would throw
        // std::bad_any_cast.
        auto* view = std::any_cast<MobileHomeCardEditModeViewBase*>(owner);
        auto content = ui::make<ui::View>();
        auto header = view->makeTitleHeaderView();
        content->addSubview(header);
        header->setTranslatesAutoresizingMaskIntoConstraints(false);
        // No bottom or height constraint is set here, so the header's height has to come from the
        // header itself.
        ui::LayoutConstraint::activate({header->topAnchor().constraint(content->topAnchor()),
                                        header->leadingAnchor().constraint(content->leadingAnchor()),
                                        header->trailingAnchor().constraint(content->trailingAnchor())});
        view->contentView = content;
        view->titleHeaderView_ = header;
        return {content};
    }

    static void registerOnce() {
        static std::once_flag registered;
        std::call_once(registered, [] { ui::Nib::registerNib(*jorvaleBundle(), name, build); });
    }
};

void MobileHomeCardEditModeViewBase::didInit() {
    View::didInit();
    // The name must be registered before instantiate looks it up; later views pass through the
    // once_flag without registering again.
    EditModeNib::registerOnce();
    ui::Nib::instantiate(*jorvaleBundle(), EditModeNib::name, this);
    addSubview(contentView);
    contentView->setFrame(bounds());
    contentView->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth | ui::AutoresizingMask::flexibleHeight);
}

}  // namespace jorvale
