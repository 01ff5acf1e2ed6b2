/*
 * Chooses between a placeholder, an empty state and the list of queued drafts, and builds the
 * rows. body takes a copy of the published drafts, and list shares it read-only with the row
 * builder, so rows made later still index the vector that was counted. For each row the draft is
 * turned into a record, wrapped in a component context and drawn through the row template. The
 * model kept in the build context, not the member, is what the rows and the detail screen receive.
 */
#include "Tarvelle/Sources/DraftControlPlugin/Views/DraftsListView.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Declarative/Navigation.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Mapper/UVMMap.h"
#include "Ravensel/Utilities/QuorvaneListStencil.h"
#include "Tarvelle/Sources/DraftControlPlugin/Model/DraftModel.h"
#include "Tarvelle/Sources/DraftControlPlugin/Views/DraftDetailView.h"
#include "Tarvelle/Sources/Extensions/StringLocalization.h"
#include "Tarvelle/Sources/Views/ErrorView.h"

namespace tarvelle {

namespace d = platform::declarative;
namespace ui = platform::ui;

namespace {

// Used for the row's second line and for the title of the detail screen, so both show the same
// text for a draft without an object type.
std::string draftTypeText(const dastrel::DraftQueueItem& item) {
    return item.targetApiName().value_or(localized("unknown-draft-type"));
}

// Spacers on both sides of the row and above and below it share the free space equally, which
// centers the message.
d::Element emptyDraftsView() {
    auto row = d::hstack(d::StackSpec{}, d::spacer(),
                         d::component<ErrorView>("empty-drafts-text-title", "empty-drafts-text-body", std::nullopt,
                                                 nullptr),
                         d::spacer());
    return d::vstack(d::StackSpec{}, d::spacer(), std::move(row), d::spacer());
}

}  // namespace

std::optional<kestrimo::UVMView> DraftsListView::getRowView() const {
    const auto& components = model.regions.components;
    // The region may be absent or present without children. Both give none, and the check must
    // come before front(), which is undefined on an empty vector.
    if (!components || components->components.empty()) return std::nullopt;
    return components->components.front();
}

// The template's fields reach the texts in two steps: "mainField" names "Name", which holds the
// localized status, and "subField1" names "Subtitle", which holds the type. A name changed in one
// map must be changed in the other too.
ravensel::RecordRepresentation DraftsListView::rowRecord(const dastrel::DraftQueueItem& draftItem) {
    const auto type = draftTypeText(draftItem);
    const auto status = localized("draft-status-" + dastrel::toRawValue(draftItem.operationType));
    return ravensel::RecordRepresentation(draftItem.id, type, std::nullopt, std::nullopt,
                                          {ravensel::ListDisplayColumns("Name", "draftItem.operationType")},
                                          {{"Name", status}, {"Subtitle", type}},
                                          std::map<std::string, std::string>{{"mainField", "Name"}, {"subField1", "Subtitle"}});
}

ravensel::ComponentContext DraftsListView::getComponentContext(const dastrel::DraftQueueItem& draftItem) const {
    return ravensel::ComponentContext(rowRecord(draftItem), nullptr, platformAPI);
}

d::Element DraftsListView::row(const kestrimo::UVMView& rowView, const dastrel::DraftQueueItem& draft, bool isLast,
                               const std::shared_ptr<DraftModel>& ownModel) const {
    auto label = d::hstack(d::StackSpec{d::Alignment::center},
                           d::component<ravensel::UVMMap>(rowView, getComponentContext(draft)), d::spacer(),
                           d::image(ui::Image::system("chevron.right"))
                               .foregroundColor(ui::Color::system(ui::SystemColor::gray))
                               .padding(ui::Edges::trailing, 12));
    // The destination is built from captured copies of the draft and the model pointer, so it does
    // not depend on the row or the list that made the link.
    auto link = d::navigationLink(std::move(label), [draft, ownModel] {
        return d::component<DraftDetailView>(draft, ownModel).navigationTitle(draftTypeText(draft));
    });
    auto separator = isLast ? d::Element()
                            : d::rectangle()
                                  .fill(ravensel::ColorPalette::gray5())
                                  .frame({.height = 0.5, .maxWidth = d::FrameSpec::infinity});
    // The identity is the draft's id and not its position: when the first draft goes and the
    // second takes its place, the entry there gets a new identity instead of passing for the old
    // one. The spacing of 0 keeps the separator tight against the link.
    return d::vstack(d::StackSpec{d::Alignment::leading, 0},
                     d::lazyVStack(d::StackSpec{d::Alignment::leading, 0}, std::move(link)), std::move(separator))
        .id(d::AnyValue(draft.id));
}

d::Element DraftsListView::list(const kestrimo::UVMView& rowView,
                                std::shared_ptr<const std::vector<dastrel::DraftQueueItem>> drafts,
                                const std::shared_ptr<DraftModel>& ownModel) const {
    // The count and the rows use the same constant vector, so an index below the count stays valid
    // even if the model publishes a shorter queue before a row is built.
    const std::size_t count = drafts->size();
    // The builder runs after this call has returned, when the view value may be gone, so it owns a
    // shared copy of the view instead of capturing this. With 3 drafts, index 2 gives 2 + 1 == 3
    // and marks the last row, which has no separator.
    auto rows = d::lazyForEachIndex(
        count, [self = std::make_shared<const DraftsListView>(*this), rowView, drafts, ownModel](std::size_t index) {
            // The entry keeps the draft's id inside the row's place.
            return d::group(self->row(rowView, (*drafts)[index], index + 1 == drafts->size(), ownModel));
        });
    return d::scrollView({}, d::lazyVStack(d::StackSpec{d::Alignment::leading, 0}, std::move(rows)))
        .frame({.minHeight = 58})
        .padding(ui::Edges::leading, 16);
}

d::Element DraftsListView::body(d::BuildContext& ctx) const {
    // The factory supplies the object for the first build, and later builds get the kept one back.
    // Everything below must therefore use ownModel: the member may be another model that nothing
    // here observes.
    const auto ownModel = ctx.stateObject<DraftModel>("draftModel", [this] { return draftModel; });
    ctx.observe(ownModel);
    const auto rowView = getRowView();
    // A copy of the published vector, so moving it into the shared snapshot below leaves the
    // model's own value untouched.
    auto drafts = ownModel->drafts.get();

    d::Element content;
    // The template is checked before the queue, so without one the placeholder appears even when
    // there are no drafts. It also guards the dereference of rowView in the last branch.
    if (!rowView) {
        content = d::component<ravensel::QuorvaneListStencil>(10).padding(16);
    } else if (drafts.empty()) {
        content = emptyDraftsView();
    } else {
        content = list(*rowView, std::make_shared<const std::vector<dastrel::DraftQueueItem>>(std::move(drafts)),
                       ownModel);
    }
    // The content takes the height the page leaves it too, its rows from the top: inside the navigation
    // stack a shorter list would stand in the middle of that height, away from the queue controls above.
    auto screen = d::vstack(d::StackSpec{d::Alignment::center}, std::move(content))
                      .frame({.maxWidth = d::FrameSpec::infinity,
                              .maxHeight = d::FrameSpec::infinity,
                              .alignment = d::Alignment::topLeading})
                      .background(ui::Color::white())
                      .clipShape(d::roundedRectangle(8, d::CornerStyle::continuous))
                      .navigationTitle(localized("tab-name-drafts"), d::TitleDisplayMode::inlineMode)
                      .accessibilityIdentifier("listview-drafts");
    // The stack goes around the finished screen because the rows' links and the title set above
    // need a navigation container to act in.
    return d::navigationStack(std::move(screen));
}

}  // namespace tarvelle
