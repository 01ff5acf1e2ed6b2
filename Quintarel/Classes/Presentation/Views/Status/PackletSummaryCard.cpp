/*
 * Sums up the primer's progress entries in one tappable row. Building the body observes the view
 * model, then derives the texts, the ring and the icon afresh from the same entries, so a
 * published change is enough to refresh them. Downloading takes precedence over errors in both the
 * text suffix and the indicator. A tap runs separately from the build and asks for its destination
 * at that moment.
 */
#include "Quintarel/Classes/Presentation/Views/Status/PackletSummaryCard.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/LabelLookup.h"
#include "Platform/Foundation/FormatFiller.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Quintarel/Classes/Domain/Models/UEMPageReferenceUtils.h"
#include "Quintarel/Classes/Presentation/Download/PrimerViewModel.h"
#include "Quintarel/Classes/Presentation/Extensions/StringLocalization.h"
#include "Quintarel/Classes/Presentation/Views/PackletChevron.h"
#include "Quintarel/Classes/Presentation/Views/PackletResources.h"
#include "Quintarel/Classes/Presentation/Views/Status/CircularProgressBarView.h"
#include "Ravensel/BaseComponents/QuorvaneButtonStyle.h"
#include "Ravensel/Extensions/Palette.h"
#include "Tessaline/Navigation.h"
#include "Tessaline/PlatformAPI.h"

namespace quintarel {

namespace dcl = platform::declarative;
namespace ui = platform::ui;
using ravensel::ColorPalette;

namespace {

// The counts line as the application may translate it: objects, records, suffix.
constexpr const char* kCountsPattern = "%@ \xE2\x80\xA2 %@%@";

// Stops at the first match; without entries the answer is false.
bool anyEntryIs(const PrimerViewModel& model, PrimingStatus::Kind kind) {
    for (const auto& [type, entry] : model.progressStatus.get()->objects.get()) {
        if (entry->primingStatus.get().kind() == kind) return true;
    }
    return false;
}

std::int64_t totalRecords(const PrimerViewModel& model) {
    std::int64_t total = 0;
    for (const auto& [type, entry] : model.progressStatus.get()->objects.get()) total += entry->totalRecords.get();
    return total;
}

}  // namespace

PackletSummaryCard::PackletSummaryCard(const std::shared_ptr<QuintarelPrimer>& primer,
                                       std::shared_ptr<tessaline::PlatformAPI> api)
    : PackletSummaryCard(PrimerViewModel::make(primer), std::move(api)) {}

PackletSummaryCard::PackletSummaryCard(std::shared_ptr<PrimerViewModel> primerVM,
                                       std::shared_ptr<tessaline::PlatformAPI> api)
    : api(std::move(api)), primerVM(std::move(primerVM)) {}

std::size_t PackletSummaryCard::numberOfObjects() const { return primerVM->progressStatus.get()->objects.get().size(); }

bool PackletSummaryCard::isDownloading() const { return anyEntryIs(*primerVM, PrimingStatus::Kind::InProgress); }

bool PackletSummaryCard::hasErrors() const { return anyEntryIs(*primerVM, PrimingStatus::Kind::Error); }

// The 1 added on both sides avoids a division by zero and gives the ring a visible start: 0 of 99
// records yields 1/100, 49 of 99 yields 50/100, and 99 of 99 yields 1. A count above the total
// gives more than 1, which the ring caps.
float PackletSummaryCard::progress() const {
    std::int64_t completed = 0;
    for (const auto& [type, entry] : primerVM->progressStatus.get()->objects.get()) completed += entry->recordsCompleted.get();
    return (static_cast<float>(completed) + 1.0f) / (static_cast<float>(totalRecords(*primerVM)) + 1.0f);
}

std::string PackletSummaryCard::objectsString() const {
    return localizedWithFormat("Object_Numbers", {static_cast<std::int64_t>(numberOfObjects())});
}

std::string PackletSummaryCard::numberOfRecords() const {
    const std::int64_t total = totalRecords(*primerVM);
    // 999 is still passed as a plain integer; from 1000 on the number is already formatted text,
    // which is why a second key with its own format is used.
    if (total > 999) {
        using namespace platform::foundation;
        return localizedWithFormat("RECORD_COUNT_COMPACT", {compactNumber(total, currentLocale())});
    }
    return localizedWithFormat("Record_Numbers", {total});
}

// The order of the checks decides mixed cases: with one type in progress and another failed, the
// result is the downloading suffix. Keep it in step with indicator(), or text and symbol would
// disagree.
std::string PackletSummaryCard::status() const {
    if (isDownloading()) return localized("PACKLET_SUMMARY_CARD_DOWNLOADING", " \xE2\x80\xA2\xC2\xA0" "Downloading");
    if (hasErrors()) return localized("PACKLET_SUMMARY_CARD_DOWNLOAD_ERROR", " \xE2\x80\xA2 Download errors");
    return "";
}

void PackletSummaryCard::navigateToQuintarel() const {
    auto destination = UEMPageReferenceUtils(api).quintarelPageReferenceDestination();
    if (!destination || !api || !api->navigation()) return;
    api->navigation()->go(*destination);
}

// The pattern is at once the lookup key and the fallback when the main bundle has no translation.
// Its third placeholder follows the second directly, since status() brings its own bullet; an
// empty status therefore ends the line after the records.
std::string PackletSummaryCard::countsLine() const {
    const auto translation = platform::foundation::textOf(*platform::foundation::Bundle::main(), kCountsPattern);
    return platform::foundation::fillFormat(translation.value_or(kCountsPattern), kCountsPattern,
                                            {objectsString(), numberOfRecords(), status()});
}

// Ring and error icon carry their own trailing gap of 8 before the chevron, so the empty case
// leaves no gap behind.
dcl::Element PackletSummaryCard::indicator() const {
    if (isDownloading()) {
        return dcl::component<CircularProgressBarView>(progress(), 3.0f, packletTrackColor(), packletProgressColor())
            .frame({.width = 20, .height = 20})
            .padding(ui::Edges::trailing, 8)
            .accessibilityIdentifier("packlet_summary_progress_ring");
    }
    if (hasErrors()) {
        return dcl::image(packletImage("error-icon"))
            .resizable()
            .frame({.width = 18, .height = 18})
            .padding(ui::Edges::trailing, 8);
    }
    return dcl::empty();
}

dcl::Element PackletSummaryCard::summaryCardContent() const {
    auto title = dcl::text(localized("MY_OFFLINE_RECORDS_TITLE", "My Offline Records"))
                     .font(ui::Font::system(14, ui::FontWeight::semibold))
                     .foregroundColor(ColorPalette::paletteNeutral10())
                     .accessibilityIdentifier("packlet_summary_title");
    auto counts = dcl::text(countsLine())
                      .font(ui::Font::system(14, ui::FontWeight::regular))
                      .foregroundColor(ColorPalette::paletteNeutral50())
                      .accessibilityIdentifier("packlet_summary_text");
    // The spacer takes up the free width, which keeps the texts at the leading edge and the
    // indicator and chevron at the trailing one.
    return dcl::hstack({dcl::Alignment::center, std::nullopt},
                       dcl::vstack({dcl::Alignment::leading, std::nullopt}, std::move(title), std::move(counts))
                           .padding(ui::Edges::leading, 16)
                           .padding(ui::Edges::vertical, 8),
                       dcl::spacer(), indicator(),
                       packletChevron().accessibilityIdentifier("packlet_summary_drill_in").padding(ui::Edges::trailing, 16))
        .padding(ui::Edges::vertical, 8);
}

dcl::Element PackletSummaryCard::body(dcl::BuildContext& ctx) const {
    ctx.observe(primerVM);
    // The tap handler runs after this method has returned, when this value may be gone, so it
    // holds a copy of the card. The copy is cheap: it shares the api and the view model through
    // their shared pointers.
    auto self = std::make_shared<const PackletSummaryCard>(*this);
    return dcl::button([self] { self->navigateToQuintarel(); }, summaryCardContent())
        .buttonStyle(std::make_shared<ravensel::QuorvaneButtonStyle>())
        .frame({.height = 58})
        .clipShape(dcl::roundedRectangle(8, dcl::CornerStyle::continuous))
        .accessibilityElement(dcl::ChildBehavior::combine)
        .accessibilityIdentifier("packlet_summary")
        .accessibilityAddTraits(ui::AccessibilityTraits::button);
}

}  // namespace quintarel
