/*
 * Shows one row per object type with its priming progress, and a toolbar button that starts a
 * sync. The body reads the current progress status from the primer view model on each build,
 * observes it, and turns its objects into rows, or into a placeholder while there are none. The
 * button is disabled by the same view model's priming and connectivity states.
 */
#include "Quintarel/Classes/Presentation/Views/Lists/PackletObjectsList.h"

#include "Pellimore/Services/BrandingService/QuorvaneBarButtonStyle.h"
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Modifiers.h"
#include "Quintarel/Classes/Presentation/Download/PrimerViewModel.h"
#include "Quintarel/Classes/Presentation/Extensions/StringLocalization.h"
#include "Quintarel/Classes/Presentation/Views/PackletResources.h"
#include "Quintarel/Classes/Presentation/Views/Rows/PackletObjectRow.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Utilities/QuorvaneListStencil.h"

namespace quintarel {

namespace dcl = platform::declarative;
namespace ui = platform::ui;

// The status is read through the member, because the parameter of the same name has already been
// moved from and is null.
PackletObjectsList::PackletObjectsList(std::shared_ptr<PrimerViewModel> primerVM, ravensel::ComponentContext context)
    : context(std::move(context)), primerVM(std::move(primerVM)), progressStatus(this->primerVM->progressStatus.get()) {}

bool PackletObjectsList::forceSyncDisabled() const {
    return primerVM->progressStatus.get()->overallStatus.get().kind() == PrimingStatus::Kind::InProgress ||
           primerVM->connectivityStatus.get() == QuintarelStatus::offline;
}

dcl::Element PackletObjectsList::forceSyncButton() const {
    // Evaluated once, so the icon and the button's disabled state cannot disagree within one
    // build.
    const bool disabled = forceSyncDisabled();
    auto style = std::make_shared<pellimore::QuorvaneBarButtonStyle>(
        context.platformAPI, pellimore::BrandedBarButtonImage::syncIcon("icon_sync", packletBundle(), disabled));
    // The action holds the view model itself rather than this view, so it does not depend on the
    // view still existing when tapped. The title is empty, which leaves the accessibility label to
    // name the button.
    return dcl::button([model = primerVM] { model->performSync(); }, dcl::text(""))
        .buttonStyle(std::move(style))
        .disabled(disabled)
        .accessibilityIdentifier("packlet_sync")
        .accessibilityLabel(localized("PACKLET_UPDATE", "Refresh Records"));
}

std::vector<dcl::Element> PackletObjectsList::content(const PrimingProgressStatus::Objects& objects) const {
    std::vector<dcl::Element> entries;
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        std::vector<dcl::Element> parts{dcl::component<PackletObjectRow>(context.platformAPI, it->second)};
        // Dividers go only between rows: three object types give two dividers, and the last row
        // has none.
        if (std::next(it) != objects.end()) {
            parts.push_back(dcl::rectangle()
                                .fill(ravensel::ColorPalette::gray5())
                                .frame({.height = 0.5})
                                .padding(ui::Edges::leading, 64)
                                .zIndex(1));
        }
        // Row and divider form one element identified by the map key, so a row keeps its identity
        // when types are added before it.
        entries.push_back(dcl::stack(dcl::ElementKind::vstack, {dcl::Alignment::leading, 0}, std::move(parts))
                              .frame({.maxWidth = dcl::FrameSpec::infinity, .alignment = dcl::Alignment::leading})
                              .accessibilityElement(dcl::ChildBehavior::combine)
                              .accessibilityIdentifier("packlet_object_row")
                              .accessibilityAddTraits(ui::AccessibilityTraits::button)
                              .id(dcl::AnyValue(it->first)));
    }
    return entries;
}

dcl::Element PackletObjectsList::body(dcl::BuildContext& ctx) const {
    ctx.observe(primerVM);
    // This is the status object held when the view was made. The view model may hold another by
    // now, so the current one is read and observed separately below, and the rows come from that
    // one.
    ctx.observe(progressStatus);
    const auto current = primerVM->progressStatus.get();
    ctx.observe(current);
    // std::map orders its keys by byte, which for UTF-8 is code-point order.
    const auto objects = current->objects.get();
    // An empty map gives a stencil of three placeholder rows instead of a blank card, whatever the
    // reason for its being empty.
    auto rows = objects.empty()
                    ? std::vector<dcl::Element>{dcl::component<ravensel::QuorvaneListStencil>(3).padding(
                          ui::EdgeInsets{20, 20, 0, 0})}
                    : content(objects);
    return dcl::stack(dcl::ElementKind::vstack, {dcl::Alignment::leading, 0}, std::move(rows))
        .frame({.maxWidth = dcl::FrameSpec::infinity, .alignment = dcl::Alignment::leading})
        .background(ui::Color::white(), ui::Edges::all)
        .clipShape(dcl::roundedRectangle(8, dcl::CornerStyle::continuous))
        .toolbar({{dcl::ToolbarItem::Placement::navigationBarTrailing, forceSyncButton()}})
        .accessibilityElement(dcl::ChildBehavior::contain)
        .accessibilityIdentifier("packlet_objectsList");
}

}  // namespace quintarel
