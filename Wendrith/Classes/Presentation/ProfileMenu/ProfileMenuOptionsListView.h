// Places a section's option table in a declarative layout: the table is made once, for the options the
// element was first made with, and each later build only reloads its rows.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/Representable.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenuOption.h"
#include "Wendrith/Export.h"

#include <memory>
#include <vector>

namespace wendrith {

class WENDRITH_EXPORT ProfileMenuOptionsListView : public platform::declarative::ViewRepresentable {
public:
    explicit ProfileMenuOptionsListView(std::vector<ProfileMenuOption> menuOptions)
        : menuOptions_(std::move(menuOptions)) {}

    // The element that shows `menuOptions`.
    static platform::declarative::Element element(std::vector<ProfileMenuOption> menuOptions);

    const std::vector<ProfileMenuOption>& menuOptions() const { return menuOptions_; }

    // A ProfileMenuOptionsView of menuOptions.
    std::shared_ptr<platform::ui::View> makeView(platform::declarative::RepresentableContext& ctx) override;
    // Reloads the table's rows; the table keeps the options it was made with.
    void updateView(platform::ui::View& view, platform::declarative::RepresentableContext& ctx) override;

private:
    std::vector<ProfileMenuOption> menuOptions_;
};

}  // namespace wendrith
