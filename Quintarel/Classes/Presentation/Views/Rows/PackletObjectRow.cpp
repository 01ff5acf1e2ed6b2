/*
 * Draws the row of one object type and opens the type's records page on a tap. The body observes
 * the progress entry and keeps one piece of view state, completedSync, which decides whether a
 * completed type shows its record count or still the success icon. The flag is passed down to the
 * status view, and status changes come back through onChange to reactToStatus, which sets it. The
 * progress entry is dereferenced without a test, so a row must be made with one, whereas the
 * platform API may be null.
 */
#include "Quintarel/Classes/Presentation/Views/Rows/PackletObjectRow.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Controls.h"
#include "Platform/Declarative/Transaction.h"
#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Quintarel/Classes/Domain/Models/UEMPageReferenceUtils.h"
#include "Quintarel/Classes/Presentation/Download/PrimingCategoryProgressStatus.h"
#include "Quintarel/Classes/Presentation/Views/PackletChevron.h"
#include "Quintarel/Classes/Presentation/Views/PackletResources.h"
#include "Quintarel/Classes/Presentation/Views/Status/CircularProgressBarView.h"
#include "Ravensel/BaseComponents/QuorvaneButtonStyle.h"
#include "Ravensel/Extensions/ColorHex.h"
#include "Ravensel/Extensions/Palette.h"
#include "Tessaline/Navigation.h"
#include "Tessaline/PlatformAPI.h"

#include <chrono>

namespace quintarel {

namespace dcl = platform::declarative;
namespace ui = platform::ui;
using ravensel::ColorPalette;

namespace {

// In seconds. It is both the age beyond which a completion counts as old and the length of the
// delay before the count appears.
constexpr double kCompletionPause = 1.0;

// The row's reaction to a new priming status: InProgress hides the count; Completed shows it at once when
// the type completed more than a second ago, else one second later, animated.
void reactToStatus(const PrimingStatus& status, const dcl::StateRef<bool>& completedSync) {
    switch (status.kind()) {
        case PrimingStatus::Kind::InProgress: completedSync.set(false); return;
        case PrimingStatus::Kind::Completed: {
            const double elapsed = platform::dispatch::currentClock().now().secondsSince(status.lastUpdated());
            // A type completed 3 seconds ago shows its count now. One completed 0.2 seconds ago
            // waits a full second from this point, not the remaining 0.8, and an age of exactly
            // one second still waits.
            if (elapsed > kCompletionPause) {
                completedSync.set(true);
                return;
            }
            platform::dispatch::DispatchQueue::main()->asyncAfter(
                std::chrono::duration_cast<platform::dispatch::Duration>(
                    std::chrono::duration<double>(kCompletionPause)),
                [weak = dcl::WeakStateRef<bool>(completedSync)] {
                    if (auto state = weak.lock()) {
                        dcl::withAnimation(dcl::AnimationSpec{}, [&] { state->set(true); });
                    }
                });
            return;
        }
        // The flag is left alone here, as it is read only when the indicator for a completed type
        // is drawn.
        case PrimingStatus::Kind::Error:
        case PrimingStatus::Kind::NeverPrimed: return;
    }
}

dcl::Element progressRing(float progress) {
    return dcl::component<CircularProgressBarView>(progress, 3.0f, packletTrackColor(), packletProgressColor())
        .frame({.width = 16, .height = 16});
}

}  // namespace

PackletObjectRow::PackletObjectRow(std::shared_ptr<tessaline::PlatformAPI> platformAPI,
                                   std::shared_ptr<PrimingCategoryProgressStatus> progressStatus)
    : platformAPI(std::move(platformAPI)), categoryStatus(std::move(progressStatus)) {}

// Both counts are converted before the division, which would otherwise drop the fraction: 4 of 9
// gives 5/10 = 0.5, not 0.
float PackletObjectRow::progress() const {
    return (static_cast<float>(categoryStatus->recordsCompleted.get()) + 1.0f) /
           (static_cast<float>(categoryStatus->totalRecords.get()) + 1.0f);
}

void PackletObjectRow::navigateToObjectHome() const {
    if (!platformAPI) return;
    // The information may not have arrived when the row is tapped; the page is then requested with
    // an empty label and the type name alone.
    const auto info = categoryStatus->objectInfo.get();
    auto destination = UEMPageReferenceUtils(platformAPI).packletObjectHomeDestination(
        categoryStatus->objectType(), info ? info->labelPlural : std::string());
    if (!destination || !platformAPI->navigation()) return;
    platformAPI->navigation()->go(*destination);
}

// Until the type's information is there, "none" takes the place of the icon's address and black
// that of the colour, so the row keeps its 32 by 32 icon area.
dcl::Element PackletObjectRow::iconView() const {
    const auto info = categoryStatus->objectInfo.get();
    return dcl::remoteImage(info ? info->iconURL : "none", {}, true)
        .resizable()
        .aspectRatio(std::nullopt, dcl::ContentMode::fit)
        .frame({.width = 32, .height = 32})
        .background(ravensel::colorFromHex(info ? info->color : "000000"))
        .clipShape(dcl::roundedRectangle(4, dcl::CornerStyle::continuous));
}

// The count shown is the type's total, not the number of records completed.
dcl::Element PackletObjectRow::completedStatusView(bool completedSync) const {
    if (completedSync) {
        return dcl::text(std::to_string(categoryStatus->totalRecords.get()))
            .font(ui::Font::system(16, ui::FontWeight::regular))
            .foregroundColor(ColorPalette::paletteNeutral50())
            .padding(ui::Edges::trailing, -4)
            .accessibilityIdentifier("packlet_object_row_text");
    }
    return dcl::image(packletImage("success-icon"))
        .resizable()
        .frame({.width = 20, .height = 20})
        .padding(ui::Edges::trailing, -4);
}

// The order of the tests decides. An error on the entry wins over any status, even Completed, and
// the spinner is tested before the ring, so a running download shows the ring only once a first
// record has arrived. At 1 of 9 that ring stands at 2/10 = 0.2.
dcl::Element PackletObjectRow::syncStatusView(bool completedSync) const {
    const PrimingStatus status = categoryStatus->primingStatus.get();
    dcl::Element indicator;
    if (categoryStatus->error.get()) {
        indicator = dcl::image(packletImage("error-icon")).resizable().frame({.width = 18, .height = 18});
    } else if (status.kind() == PrimingStatus::Kind::Completed) {
        indicator = completedStatusView(completedSync);
    } else if (status.kind() == PrimingStatus::Kind::NeverPrimed) {
        // A fixed 0 and not progress(), which would already fill a tenth of the ring for 0 of 9.
        indicator = progressRing(0).accessibilityLabel(mainBundleText("downloading records"));
    } else if (status.kind() == PrimingStatus::Kind::InProgress && categoryStatus->recordsCompleted.get() == 0) {
        indicator = dcl::progressView().frame({.width = 16, .height = 16}).accessibilityLabel(mainBundleText("downloading records"));
    } else {
        indicator = progressRing(progress()).accessibilityLabel(mainBundleText("downloading records"));
    }
    return std::move(indicator).padding(ui::Edges::trailing, -4);
}

dcl::Element PackletObjectRow::objectRowContent(bool completedSync) const {
    const auto info = categoryStatus->objectInfo.get();
    auto label = dcl::text(info ? info->labelPlural : std::string())
                     .font(ui::Font::system(16, ui::FontWeight::regular))
                     .foregroundColor(ColorPalette::paletteNeutral10())
                     .accessibilityIdentifier("packlet_object_row_label/title");
    // The chevron is hidden from accessibility because it tells nothing that the label and status
    // do not, and it may be an empty element.
    return dcl::hstack({dcl::Alignment::center, 16}, iconView(), std::move(label), dcl::spacer(),
                       syncStatusView(completedSync), packletChevron().accessibilityHidden(true))
        .padding(ui::Edges::horizontal, 16)
        .padding(ui::Edges::vertical, 12);
}

dcl::Element PackletObjectRow::body(dcl::BuildContext& ctx) const {
    ctx.observe(categoryStatus);
    const PrimingStatus status = categoryStatus->primingStatus.get();
    // The status gives only the starting value: a row first built for a type that is already
    // Completed starts with the count and skips the success icon. Later changes come through
    // reactToStatus.
    auto completedSync = ctx.state<bool>("completedSync", status.kind() == PrimingStatus::Kind::Completed);
    // The tap's closure holds a copy of the row, since the row value itself may be gone by then;
    // the copy shares the same progress entry and so reads the current information.
    auto self = std::make_shared<const PackletObjectRow>(*this);
    return dcl::button([self] { self->navigateToObjectHome(); }, objectRowContent(completedSync.get()))
        .buttonStyle(std::make_shared<ravensel::QuorvaneButtonStyle>())
        .onChange(dcl::AnyValue(status), [completedSync](const dcl::AnyValue& value) {
            // The value arrives type-erased; the pointer is null if it holds something other than
            // a priming status, and the change is then ignored.
            if (const auto* changed = value.get<PrimingStatus>()) reactToStatus(*changed, completedSync);
        });
}

}  // namespace quintarel
