#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenuOptionsListView.h"

#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenuOptionsView.h"

namespace wendrith {

namespace ui = platform::ui;
namespace dc = platform::declarative;

dc::Element ProfileMenuOptionsListView::element(std::vector<ProfileMenuOption> menuOptions) {
    return dc::representable(std::make_shared<ProfileMenuOptionsListView>(std::move(menuOptions)));
}

std::shared_ptr<ui::View> ProfileMenuOptionsListView::makeView(dc::RepresentableContext& ctx) {
    // Laid out for the hosting view's size, which the table takes when it is mounted.
    return ProfileMenuOptionsView::make(menuOptions_, ui::Rect{{0, 0}, ctx.environment.viewport});
}

void ProfileMenuOptionsListView::updateView(ui::View& view, dc::RepresentableContext&) {
    if (auto* table = dynamic_cast<ui::TableView*>(&view)) table->reloadData();
}

}  // namespace wendrith
