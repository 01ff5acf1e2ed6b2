/*
 * Layers an error drawer over a hybrid page and opens or closes it by changing its vertical
 * offset. body reads the model's errors and two pieces of state: whether the drawer is open, and
 * the measured size of its message rows. errorHeader flips the first, errorBody writes the second
 * from what the rows report, and drawerOffset turns both into the offset. The rows are therefore
 * laid out even while collapsed, because their height decides how far down the drawer moves.
 */
#include "Nolvaren/Classes/Presentation/Views/NolvarenView.h"

#include "Nolvaren/Classes/Extensions/StringLocalized.h"
#include "Nolvaren/Classes/NolvarenBundle.h"
#include "Nolvaren/Classes/Presentation/Views/SizePreferenceKey.h"
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/GeometryReader.h"
#include "Platform/Declarative/PreferenceKey.h"
#include "Platform/Declarative/Representable.h"
#include "Platform/Declarative/Transaction.h"
#include "Ravensel/Extensions/ColorHex.h"

namespace nolvaren {

namespace dcl = platform::declarative;
namespace ui = platform::ui;

namespace {

using State = dcl::StateRef<bool>;

ui::Font drawerFont(ui::FontWeight weight = ui::FontWeight::regular) {
    return ui::Font::system(NolvarenView::FONT_SIZE, weight);
}

dcl::Element errorHeader(const State& showError) {
    const bool expanded = showError.get();
    auto icon = dcl::image(nolvarenImage("error"))
                    .resizable({}, ui::ResizingMode::stretch)
                    .aspectRatio(std::nullopt, dcl::ContentMode::fit)
                    .frame({.width = 22, .height = 22, .alignment = dcl::Alignment::leading})
                    .foregroundColor(ui::Color::white())
                    .clipShape(dcl::roundedRectangle(4, dcl::CornerStyle::continuous), true);
    auto title = dcl::text(localized("draft_error_notification", "Errors in this record"))
                     .font(drawerFont(ui::FontWeight::bold))
                     .foregroundColor(ui::Color::white());
    auto label = expanded ? localized("draft_hide_errors", "Hide") : localized("draft_show_errors", "Show");
    // The handler reads the state at tap time, so it flips the current value and not the one this
    // header was built with.
    auto toggle = dcl::button([showError] {
                      dcl::withAnimation(dcl::AnimationSpec::easeOut(0.25), [&] { showError.set(!showError.get()); });
                  },
                              dcl::text(label).font(drawerFont()).foregroundColor(ui::Color::white()))
                      .accessibilityIdentifier("draft_error_toggle");
    return dcl::hstack({dcl::Alignment::center, 8}, std::move(icon), std::move(title), dcl::spacer(), std::move(toggle))
        .padding(ui::Edges::leading, 16)
        .padding(ui::Edges::trailing, 16)
        .frame({.height = NolvarenView::COLLAPSED_HEIGHT});
}

dcl::Element errorRow(const std::string& message, const ui::Color& color) {
    // The row's leading padding of -18 below pulls this 43 back, so the dot starts 25 points in.
    // The top padding moves the dot down towards the middle of the first text line.
    auto dot = dcl::circle().fill(color).frame({.width = 4, .height = 4}).padding(ui::Edges::leading, 43).padding(ui::Edges::top, 8);
    auto text = dcl::text(message).foregroundColor(color).font(drawerFont());
    // As a background, the reader is given the row's own size without influencing it. The clear
    // rectangle draws nothing and exists to carry that size up as a preference.
    auto reporter = dcl::geometryReader([](const dcl::GeometryProxy& proxy) {
        return dcl::rectangle().fill(ui::Color::clear()).preference<SizePreferenceKey>(proxy.size);
    });
    return dcl::hstack({dcl::Alignment::top, std::nullopt}, std::move(dot), std::move(text), dcl::spacer())
        .padding(ui::Edges::leading, -18)
        .background(std::move(reporter))
        .accessibilityIdentifier("draft_error_row");
}

dcl::Element errorBody(const std::vector<std::string>& errors, bool expanded, const dcl::StateRef<ui::Size>& size) {
    // While collapsed, the text has the same colour as the drawer's background, so the rows are
    // invisible but still measured.
    const auto color = expanded ? ui::Color::white() : NolvarenView::ERROR_COLOR();
    auto rows = dcl::forEach(errors, [](const std::string& message) { return message; },
                             [&](const std::string& message) { return errorRow(message, color); });
    return dcl::stack(dcl::ElementKind::vstack, {dcl::Alignment::center, SizePreferenceKey::ERROR_TEXT_BUFFER},
                      std::move(rows))
        .onPreferenceChange<SizePreferenceKey>([size](const ui::Size& measured) { size.set(measured); });
}

}  // namespace

const ui::Color& NolvarenView::ERROR_COLOR() {
    // Built on first use and then shared, so it does not depend on the order in which static
    // objects of different source files are initialised.
    static const ui::Color color = ravensel::colorFromHex("#BA0517");
    return color;
}

NolvarenView::NolvarenView(std::shared_ptr<NolvarenViewControllerWrapper> vsdkView,
                           std::shared_ptr<NolvarenViewModel> viewModel)
    : vsdkView_(std::move(vsdkView)), viewModel_(std::move(viewModel)) {
    // Uses the member because the parameter has been moved from by now. The pointer is not
    // checked, so callers must pass a model.
    viewModel_->getDraftErrors();
}

double NolvarenView::drawerOffset(bool expanded, double listHeight, double bottomBuffer) {
    // With a list height of 50, the collapsed offset is 6 + 50 + 40 = 96; expanded with a bottom
    // inset of 34, it is 34. listHeight comes from SizePreferenceKey, which adds 5 points for each
    // size it folds in, so it already covers the gaps between rows.
    return expanded ? bottomBuffer : CONTENT_SPACING + listHeight + BOTTOM_BUFFER;
}

dcl::Element NolvarenView::body(dcl::BuildContext& ctx) const {
    ctx.observe(viewModel_);
    auto showError = ctx.state<bool>("showError", false);
    auto drawerContentSize = ctx.state<ui::Size>("drawerContentSize", ui::Size{});
    const auto errors = viewModel_->draftErrors.get();
    auto page = vsdkView_;
    return dcl::geometryReader([page, errors, showError, drawerContentSize](const dcl::GeometryProxy& proxy) {
               // The spacer keeps the page's last 38 points clear of the collapsed header, and
               // shrinks to nothing when there are no errors.
               auto pageLayer = dcl::vstack({dcl::Alignment::leading, 0}, dcl::representable(page),
                                            dcl::spacer().frame({.height = errors.empty() ? 0 : COLLAPSED_HEIGHT}));
               if (errors.empty()) return dcl::zstack(dcl::Alignment::center, std::move(pageLayer));
               const bool expanded = showError.get();
               // Until the rows have reported a size, the stored height is 0 and the collapsed
               // offset is 46; the measurement then updates the state and moves the drawer to its
               // place.
               auto drawer =
                   dcl::vstack({dcl::Alignment::center, CONTENT_SPACING}, errorHeader(showError),
                               errorBody(errors, expanded, drawerContentSize),
                               dcl::spacer().frame({.height = BOTTOM_BUFFER}))
                       .background(ERROR_COLOR(), ui::Edges::all)
                       .ignoresSafeArea(ui::Edges::bottom)
                       .offset(0, drawerOffset(expanded, drawerContentSize.get().height, proxy.safeAreaInsets.bottom))
                       .accessibilityIdentifier("draft_error_drawer");
               auto drawerLayer = dcl::vstack({dcl::Alignment::leading, 0}, dcl::spacer(), std::move(drawer));
               return dcl::zstack(dcl::Alignment::center, std::move(pageLayer), std::move(drawerLayer));
           })
        .background(ravensel::colorFromHex("#F3F2F2"), ui::Edges::all);
}

}  // namespace nolvaren
