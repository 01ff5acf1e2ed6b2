/*
 * Chooses between no card, an online row and an offline row from the view model's current values,
 * and wraps the chosen row in a PackletCardView. The view model must not be null.
 */
#include "Quintarel/Classes/Presentation/Views/Status/PackletStatusCard.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Quintarel/Classes/Presentation/Download/PrimerViewModel.h"
#include "Quintarel/Classes/Presentation/Views/Status/PackletCardView.h"
#include "Quintarel/Classes/Presentation/Views/Status/PackletStatusCardOfflineView.h"
#include "Quintarel/Classes/Presentation/Views/Status/PackletStatusOnlineView.h"

namespace quintarel {

namespace dcl = platform::declarative;
namespace ui = platform::ui;

PackletStatusCard::PackletStatusCard(std::shared_ptr<PrimerViewModel> primerViewModel)
    : primerViewModel(std::move(primerViewModel)) {}

dcl::Element PackletStatusCard::body(dcl::BuildContext& ctx) const {
    // Observing comes before the early return, so a card that is empty now is still rebuilt when
    // the status changes.
    ctx.observe(primerViewModel);
    const auto overall = primerViewModel->progressStatus.get()->overallStatus.get().kind();
    if (overall == PrimingStatus::Kind::InProgress || overall == PrimingStatus::Kind::NeverPrimed) {
        return dcl::empty();
    }
    const bool online = primerViewModel->connectivityStatus.get() == QuintarelStatus::online;
    // PackletCardView calls this builder later, from its own body, so the flag and the text are
    // captured by value. The paddings here are the row's insets, as the card adds none.
    auto content = [online, message = primerViewModel->lastUpdatedAt.get()] {
        auto row = online ? dcl::component<PackletStatusOnlineView>(message)
                          : dcl::component<PackletStatusCardOfflineView>(message);
        return std::move(row).padding(ui::Edges::vertical, 2).padding(ui::Edges::horizontal, 16);
    };
    return dcl::component<PackletCardView>(std::move(content))
        .accessibilityElement(dcl::ChildBehavior::combine)
        .accessibilityIdentifier("packlet_status");
}

}  // namespace quintarel
