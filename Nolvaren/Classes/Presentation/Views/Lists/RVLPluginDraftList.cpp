/*
 * Shows the drafts list page in one of three forms: placeholders while loading, the rows, or a
 * message when there are none. Constructing the view asks the view model for the rows; the body
 * then observes the model and picks the form from its loading flag and its records. The records
 * are shared with the closure that builds the rows, which makes each row when the list asks for
 * its index.
 */
#include "Nolvaren/Classes/Presentation/Views/Lists/RVLPluginDraftList.h"

#include "Nolvaren/Classes/Extensions/StringLocalized.h"
#include "Nolvaren/Classes/NolvarenBundle.h"
#include "Nolvaren/Classes/Presentation/ViewModels/DraftListViewModel.h"
#include "Nolvaren/Classes/Presentation/Views/Rows/RVLDraftRow.h"
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/LabelLookup.h"
#include "Ravensel/BaseComponents/QuorvaneCard.h"
#include "Ravensel/Extensions/ColorHex.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Utilities/QuorvaneListStencil.h"

namespace nolvaren {

namespace dcl = platform::declarative;
namespace ui = platform::ui;
using ravensel::ColorPalette;

namespace {

constexpr int kPlaceholderRows = 10;

}  // namespace

// The view model must not be null, as it is called right here. Constructing another list asks for
// the rows again, while copying one does not.
RVLPluginDraftList::RVLPluginDraftList(kestrimo::UVMView model, ravensel::ComponentContext context,
                                       std::shared_ptr<DraftListViewModel> viewModel)
    : model_(std::move(model)),
      context_(std::move(context)),
      viewModel_(std::move(viewModel)),
      backgroundColor_(ravensel::colorFromHex("#f3f2f2")) {
    viewModel_->getDraftRows();
}

dcl::Element RVLPluginDraftList::loading() const {
    return dcl::component<ravensel::QuorvaneCard>(std::nullopt, std::string(), std::nullopt, [] {
               return dcl::component<ravensel::QuorvaneListStencil>(kPlaceholderRows)
                   .accessibilityIdentifier("draft_list_loading")
                   .padding(ui::Edges::all, 16);
           });
}

// The rows are declared on demand: the list builds the rows of its window, and only those rows' records are
// made (DraftRowRecords).
dcl::Element RVLPluginDraftList::draftsList() const {
    // This pointer and the count are taken together and captured by value, so the indexes stay
    // within the set they were counted from even if the model publishes another one before a row
    // is built.
    auto records = viewModel_->records.get();
    const auto count = records->size();
    auto row = [records, count, context = context_, viewModel = viewModel_,
                background = backgroundColor_](std::size_t index) {
        // The first and last marks compare records, not indexes: with the records A, B, A, rows 0
        // and 2 are both marked first and last. Taking 1 from the count cannot wrap, because a row
        // is built just for an index below the count.
        const auto& record = records->at(index);
        // A record equal to the first (or last) one is marked so too, as that one is.
        return dcl::component<RVLDraftRow>(record, context, viewModel, record == records->at(0),
                                           record == records->at(count - 1))
            .id(record.recordId())
            .listRowSeparator(dcl::Visibility::hidden, dcl::VerticalEdges::all)
            .listRowInsets(ui::EdgeInsets{0, 0, 0, 0})
            .listRowBackground(dcl::rectangle().fill(background));
    };
    return dcl::vstack({dcl::Alignment::leading, 0}, dcl::list(dcl::lazyForEachIndex(count, std::move(row)))
                                                         .listStyle(dcl::ListStyle::plain)
                                                         .background(backgroundColor_));
}

// The unlimited maximum width and height let the message fill the page, so its own background
// covers the whole area and not just the text.
dcl::Element RVLPluginDraftList::emptyState() const {
    return dcl::vstack({dcl::Alignment::center, std::nullopt},
                       dcl::image(nolvarenImage("downloading"))
                           .resizable()
                           .frame({.width = 160, .height = 160})
                           .padding(ui::Edges::bottom, 16),
                       dcl::text(localized("draft_empty_list_title", "No drafts here!"))
                           .font(ui::Font::system(18, ui::FontWeight::bold))
                           .foregroundColor(ColorPalette::gray13())
                           .multilineTextAlignment(dcl::TextAlignment::center)
                           .lineSpacing(5)
                           .padding(ui::Edges::horizontal, 16)
                           .padding(ui::Edges::bottom, 4),
                       dcl::text(localized("draft_empty_list_text", "Looks like all your offline changes have been synced."))
                           .font(ui::Font::system(16, ui::FontWeight::regular))
                           .foregroundColor(ColorPalette::gray11())
                           .multilineTextAlignment(dcl::TextAlignment::center)
                           .lineSpacing(5)
                           .padding(ui::Edges::horizontal, 16))
        .padding(ui::Edges::vertical, 100)
        .frame({.maxWidth = dcl::FrameSpec::infinity, .maxHeight = dcl::FrameSpec::infinity})
        .background(ColorPalette::gray3(), ui::Edges::all);
}

dcl::Element RVLPluginDraftList::body(dcl::BuildContext& ctx) const {
    ctx.observe(viewModel_);
    const bool isLoading = viewModel_->isLoading.get();
    const bool hasRecords = viewModel_->records.read([](const auto& records) { return records->size() > 0; });
    // Loading is tested first, so a reload replaces rows already present with the placeholders,
    // and the empty message waits until loading has ended without records.
    dcl::Element content = isLoading ? loading() : hasRecords ? draftsList() : emptyState();
    // The cards of the loading and list forms get a margin of 16; the empty form gets 0 so that
    // its background reaches the edges.
    const double outer = isLoading || hasRecords ? 16 : 0;
    // The title is looked up in the main bundle, unlike the empty state's texts, which go through
    // the localized helper; without an entry there it reads "Drafts".
    return dcl::vstack({dcl::Alignment::center, 0}, std::move(content))
        .padding(ui::Edges::horizontal, outer)
        .padding(ui::Edges::top, outer)
        .background(backgroundColor_, ui::Edges::all)
        .navigationTitle(platform::foundation::textOf(*platform::foundation::Bundle::main(), "Drafts").value_or("Drafts"),
                         dcl::TitleDisplayMode::inlineMode)
        .accessibilityElement(dcl::ChildBehavior::contain)
        .accessibilityIdentifier("draft_list");
}

}  // namespace nolvaren
