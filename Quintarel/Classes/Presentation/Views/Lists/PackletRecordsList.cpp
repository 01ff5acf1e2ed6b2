/*
 * Builds the page of one object type's offline records from the shared primer view model. The
 * constructor fixes what depends on the node and the type. Each build then runs through body,
 * which observes the view model, and content, which picks the record list, the progress card, the
 * problem screen or the downloading screen, in that order. The status card serves both the list's
 * header and the progress page. A type without a progress entry is treated as one about which
 * nothing is known yet, not as a failure.
 */
#include "Quintarel/Classes/Presentation/Views/Lists/PackletRecordsList.h"

#include "Pellimore/Services/BrandingService/QuorvaneBarButtonStyle.h"
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Modifiers.h"
#include "Quintarel/Classes/Domain/Models/UEMPageReferenceUtils.h"
#include "Quintarel/Classes/Presentation/Download/PrimerViewModel.h"
#include "Quintarel/Classes/Presentation/Extensions/StringLocalization.h"
#include "Quintarel/Classes/Presentation/Utils/PrimedRecordRows.h"
#include "Quintarel/Classes/Presentation/ViewModels/RecordsListViewModel.h"
#include "Quintarel/Classes/Presentation/Views/Lists/QuickActionPageReference.h"
#include "Quintarel/Classes/Presentation/Views/PackletResources.h"
#include "Quintarel/Classes/Presentation/Views/Status/CircularProgressBarView.h"
#include "Quintarel/Classes/Presentation/Views/Status/FullScreenStatusView.h"
#include "Ravensel/BaseComponents/QuorvaneList.h"
#include "Ravensel/Extensions/ColorHex.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Mapper/RowTemplate.h"
#include "Ravensel/RVLComponents/RVLSearchBar.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/Navigation.h"
#include "Tessaline/PlatformAPI.h"

namespace quintarel {

namespace dcl = platform::declarative;
namespace ui = platform::ui;
using ravensel::ColorPalette;

namespace {

constexpr const char* kSearchHint = "Search offline records";
constexpr double kRowHeight = 58;

// A missing property and one without a string value both give the empty string, so callers need no
// case of their own for a node without a type.
std::string entityTypeOf(const kestrimo::UVMView& model) {
    const auto found = model.properties.find("entityType");
    const std::string* text = found == model.properties.end() ? nullptr : found->second.stringValue();
    return text ? *text : std::string();
}

// The map is held in a local so that the iterator stays valid while it is read; the returned
// shared pointer keeps the entry alive after the local is gone. Null when the type has no entry,
// which each caller checks.
std::shared_ptr<PrimingCategoryProgressStatus> entryOf(const PrimerViewModel& model, const std::string& entityType) {
    const auto objects = model.progressStatus.get()->objects.get();
    const auto found = objects.find(entityType);
    return found == objects.end() ? nullptr : found->second;
}

// Empty in two cases: the type has no progress entry, or its entry carries no object information.
std::optional<ObjectTypeInfo> infoOf(const PrimerViewModel& model, const std::string& entityType) {
    const auto entry = entryOf(model, entityType);
    return entry ? entry->objectInfo.get() : std::nullopt;
}

// The type's plural label, else its name.
std::string labelOf(const PrimerViewModel& model, const std::string& entityType) {
    const auto info = infoOf(model, entityType);
    return info ? info->labelPlural : entityType;
}

// Whether the type's information allows creating records; false without it.
bool creatableOf(const PrimerViewModel& model, const std::string& entityType) {
    const auto info = infoOf(model, entityType);
    return info && info->createable;
}

// The node with the search bar's hint and, when the platform API is at hand, the page reference of the
// type's offline search (removed when it cannot be made).
kestrimo::UVMView withSearchBar(kestrimo::UVMView model, const ravensel::ComponentContext& context) {
    const std::string entityType = entityTypeOf(model);
    model.properties["searchHint"] = kSearchHint;
    // Without a platform API the node keeps whatever "pageRef" it came with; only the hint is
    // changed.
    if (context.platformAPI) {
        if (auto pageRef = UEMPageReferenceUtils(context.platformAPI).packletSearchPageReferenceString(entityType)) {
            model.properties["pageRef"] = *pageRef;
        } else {
            // The node may arrive with a "pageRef" of its own. Left in place, it would pass for
            // the type's offline search.
            model.properties.erase("pageRef");
        }
    }
    return model;
}

// A status card's frame and look: full width, at least 36 high, white, rounded.
dcl::Element statusCard(dcl::Element row) {
    return std::move(row)
        .frame({.maxWidth = dcl::FrameSpec::infinity, .minHeight = 36, .alignment = dcl::Alignment::leading})
        .background(ui::Color::white())
        .clipShape(dcl::roundedRectangle(8, dcl::CornerStyle::continuous));
}

}  // namespace

// The order of the members matters. The model is built first, while the context parameter it reads
// has not been moved from, and the type is read from the finished model. The label and the create
// flag go through this->primerVM because the parameter of the same name is already empty by then.
// The view model must not be null, as both look-ups dereference it.
PackletRecordsList::PackletRecordsList(kestrimo::UVMView model, ravensel::ComponentContext context,
                                       std::shared_ptr<PrimerViewModel> primerVM)
    : model(withSearchBar(std::move(model), context)),
      context(std::move(context)),
      primerVM(std::move(primerVM)),
      entityType(entityTypeOf(this->model)),
      entityLabel(labelOf(*this->primerVM, entityType)),
      creatable(creatableOf(*this->primerVM, entityType)) {}

std::map<std::string, std::string> PackletRecordsList::errorMessage(const QuintarelError& packletError) {
    const auto& wrapped = packletError.wrapped();
    // All three conditions must hold: an error of another kind gets the general texts even if it
    // wraps a "missingViewAction", and the wrapped error is tested before its description is read.
    if (packletError.kind() == QuintarelError::Kind::other && wrapped && wrapped->description() == "missingViewAction") {
        return {{"title", localizedWithFormat("MISSING_VWC_QUICK_ACTION_TITLE", {"View"})},
                {"description", localized("MISSING_VWC_QUICK_ACTION_DESCRIPTION",
                                          "After your Admin configures VWC Quick Actions, you'll see them here.")}};
    }
    return {{"title", localized("DOWNLOAD_ERROR_TITLE", "Uh oh!")},
            {"description", localized("DOWNLOAD_ERROR_DESCRIPTION", "Something went wrong.")}};
}

// The added ones keep the divisor above zero when the total is 0. For example 0 of 99 gives 1/100
// = 0.01, 49 of 99 gives 50/100 = 0.5, and 0 of 0 gives 1.
float PackletRecordsList::progress() const {
    const auto entry = entryOf(*primerVM, entityType);
    const auto done = entry ? entry->recordsCompleted.get() : 0;
    const auto total = entry ? entry->totalRecords.get() : 0;
    return (static_cast<float>(done) + 1.0f) / (static_cast<float>(total) + 1.0f);
}

// Only the bool leaves the read callback; the reference to the records is not kept beyond it. A
// type that is present with an empty collection counts as having no records.
bool PackletRecordsList::recordsExist() const {
    return primerVM->primedRecords.get()->records.read([&](const PrimedRecords::Records& records) {
        const auto found = records.find(entityType);
        return found != records.end() && !found->second.empty();
    });
}

// The records are looked up anew on each call, while the create flag keeps the value it had when
// the page was made.
bool PackletRecordsList::shouldApplyToolBar() const { return recordsExist() && creatable; }

// Further children of the node are ignored. Without a first child, content skips the record list
// however many records are primed.
std::optional<kestrimo::UVMView> PackletRecordsList::getRowView() const {
    const auto& components = model.regions.components;
    if (!components || components->components.empty()) return std::nullopt;
    return components->components.front();
}

// Each step depends on the one before it, and a missing piece ends the tap silently: the page
// reference text is written first, then turned into a destination, which is finally handed to the
// navigation.
void PackletRecordsList::createRecord() const {
    if (!context.platformAPI) return;
    const auto pageReference = createQuickActionJSON(entityType);
    if (!pageReference) return;
    auto destination = tessaline::DestinationFactory::create(*pageReference, std::nullopt, {});
    const auto& navigation = context.platformAPI->navigation();
    if (!destination || !navigation) return;
    navigation->go(*destination);
}

// Takes an optional so that callers can pass on a missing entry directly. Only InProgress and
// Error have a card; Completed and NeverPrimed give the empty element, so the list's header then
// holds just the search bar.
dcl::Element PackletRecordsList::getStatusCardView(const std::optional<PrimingStatus>& primingStatus) const {
    if (!primingStatus) return dcl::empty();
    if (primingStatus->kind() == PrimingStatus::Kind::InProgress) {
        const auto entry = entryOf(*primerVM, entityType);
        // The text gets the plain counts, while the ring uses progress() with its added ones: at 0
        // of 99 the text is given 0 and 99 and the ring stands at 0.01.
        const std::int64_t done = entry ? entry->recordsCompleted.get() : 0;
        const std::int64_t total = entry ? entry->totalRecords.get() : 0;
        return statusCard(dcl::hstack(
            {dcl::Alignment::center, 22},
            dcl::component<CircularProgressBarView>(progress(), 3.0f, packletTrackColor(), packletProgressColor())
                .frame({.width = 16, .height = 16})
                .padding(ui::Edges::leading, 22),
            dcl::text(localizedWithFormat("PRIMED_RECORDS_PROGRESS_PLURAL", {done, total}))
                .font(ui::Font::system(14, ui::FontWeight::regular))
                .foregroundColor(ColorPalette::paletteNeutral10())));
    }
    if (primingStatus->kind() == PrimingStatus::Kind::Error) {
        return statusCard(dcl::hstack({dcl::Alignment::center, 22},
                                      dcl::image(packletImage("error-icon"))
                                          .resizable()
                                          .frame({.width = 18, .height = 18})
                                          .padding(ui::Edges::leading, 22),
                                      dcl::text(localized("SYNC_ERROR", "Sync Error"))
                                          .font(ui::Font::system(14, ui::FontWeight::semibold))
                                          .foregroundColor(ravensel::colorFromHex("#BA0517"))));
    }
    return dcl::empty();
}

dcl::Element PackletRecordsList::recordList(const kestrimo::UVMView& rowTemplate,
                                            std::shared_ptr<const PrimedRecordRows> rows) const {
    // Each record is converted when the list builds its row.
    const auto count = static_cast<std::int64_t>(rows->size());
    // The count is taken before this line because the rows are moved into the view model here,
    // which leaves the local pointer null.
    auto listModel =
        std::make_shared<RecordsListViewModel>(std::move(rows), kRowHeight, ravensel::LoadingState::complete);
    const auto entry = entryOf(*primerVM, entityType);
    // The search bar gets the page's own node, which carries the hint and page reference set by
    // the constructor. The card below it lets a running or failed sync show above records that are
    // already at hand.
    auto header = dcl::vstack({dcl::Alignment::center, 16}, dcl::component<ravensel::RVLSearchBar>(model, context),
                              getStatusCardView(entry ? std::optional(entry->primingStatus.get()) : std::nullopt))
                      .padding(ui::Edges::bottom, 16);
    // The template's view provider is resolved once for every row of this body.
    auto resolved = std::make_shared<const ravensel::RowTemplate>(
        rowTemplate, ravensel::ComponentContext(std::nullopt, context.dataProvider, context.platformAPI, nullptr,
                                                context.bundleId, kestrimo::FreeJSONObject{}));
    // The builder owns the resolved template through a shared pointer and captures nothing of the
    // page, so it can outlive both this call and the page value.
    auto rowBuilder = [resolved = std::move(resolved)](const ravensel::RecordRepresentation& record) {
        return resolved->row(record)
            .accessibilityElement(dcl::ChildBehavior::combine)
            .accessibilityIdentifier("packlet_record_row")
            .accessibilityAddTraits(ui::AccessibilityTraits::button);
    };
    return dcl::component<ravensel::QuorvaneList>(listModel, count, std::string(),
                                                  std::map<std::string, std::string>{}, true, true, std::move(header),
                                                  std::move(rowBuilder));
}

// Records take precedence over the status: a type that is syncing again or has failed keeps its
// list as long as it has rows, and reports the status in the list's header.
dcl::Element PackletRecordsList::content() const {
    if (auto rowTemplate = getRowView()) {
        auto rows = primerVM->primedRecordRows(entityType);
        // With no rows the code falls through to the status screens, so an empty list is not
        // shown.
        if (rows->size() > 0) return recordList(*rowTemplate, std::move(rows));
    }
    const auto entry = entryOf(*primerVM, entityType);
    const auto status = entry ? std::optional(entry->primingStatus.get()) : std::nullopt;
    if (status && status->kind() == PrimingStatus::Kind::InProgress) {
        return dcl::vstack({}, getStatusCardView(status), dcl::spacer())
            .frame({.maxWidth = dcl::FrameSpec::infinity, .maxHeight = dcl::FrameSpec::infinity})
            .background(ColorPalette::gray3(), ui::Edges::all);
    }
    // The error value is tested as well as the kind because it is dereferenced below; a failure
    // without a value ends at the downloading screen.
    if (status && status->kind() == PrimingStatus::Kind::Error && status->errorValue()) {
        // Not const, since the map's operator[] needs a mutable map. errorMessage fills both keys
        // on each of its paths, so neither look-up inserts an empty text.
        auto texts = errorMessage(*status->errorValue());
        return dcl::component<FullScreenStatusView>("problem-screen", texts["title"], texts["description"]);
    }
    // What is left comes here: no progress entry, NeverPrimed, Completed without rows to show, and
    // a failure without an error value.
    return dcl::component<FullScreenStatusView>(
        "downloading", localized("DOWNLOADING_RECORDS_TITLE", "Downloading records..."),
        localized("DOWNLOADING_RECORDS_DESCRIPTION", "Hang tight! This may take a minute."));
}

dcl::Element PackletRecordsList::createRecordButton() const {
    // The tap may come after this page value is gone, so the button's closure holds a copy of the
    // page. The shared pointer makes copying the closure cheap.
    auto self = std::make_shared<const PackletRecordsList>(*this);
    auto style = std::make_shared<pellimore::QuorvaneBarButtonStyle>(
        context.platformAPI, pellimore::BrandedBarButtonImage::plusIcon("plus", packletBundle()));
    // The button's text is empty and the plus icon comes from the style, so the accessibility
    // label is what names the button.
    return dcl::button([self] { self->createRecord(); }, dcl::text(""))
        .buttonStyle(std::move(style))
        .accessibilityLabel(localized("PACKLET_CREATE_RECORD", "Create Record"));
}

dcl::Element PackletRecordsList::body(dcl::BuildContext& ctx) const {
    // Ties the page to the view model, from which content and the toolbar test read their data on
    // every build.
    ctx.observe(primerVM);
    auto page = dcl::vstack({dcl::Alignment::center, 16}, content())
                    .navigationTitle(entityLabel, dcl::TitleDisplayMode::inlineMode);
    if (shouldApplyToolBar()) {
        page.toolbar({{dcl::ToolbarItem::Placement::navigationBarTrailing, createRecordButton()}});
    }
    return std::move(page).accessibilityIdentifier("packlet_recordsList");
}

}  // namespace quintarel
