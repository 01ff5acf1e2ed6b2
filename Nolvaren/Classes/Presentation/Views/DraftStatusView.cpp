/*
 * Draws the draft badge from the view model's published state and turns a tap into a navigation
 * request. On each build the body reads the pending count, the conflict and the syncing flag, and
 * composes the status row and, on a conflict, the error strip below it. The view keeps no drawing
 * state of its own, so what is shown follows the model. A tap takes a separate path: the bundled
 * layout is read and decoded, encoded again into a page reference, made into a destination and
 * handed to the context's navigation.
 */
#include "Nolvaren/Classes/Presentation/Views/DraftStatusView.h"

#include "Jorvale/Loading/CircularProgressIndicatorView.h"
#include "Nolvaren/Classes/Extensions/StringLocalized.h"
#include "Nolvaren/Classes/NolvarenBundle.h"
#include "Nolvaren/Classes/Presentation/ViewModels/DraftStatusViewModel.h"
#include "Outside/Marrowind/UtilityIcon.h"
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/JSON.h"
#include "Ravensel/BaseComponents/QuorvaneButtonStyle.h"
#include "Ravensel/Extensions/ColorHex.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Utilities/DesignSystemImages.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/Logger.h"
#include "Tessaline/Navigation.h"
#include "Tessaline/PlatformAPI.h"

#include <fstream>
#include <sstream>

namespace nolvaren {

namespace dcl = platform::declarative;
namespace ui = platform::ui;
using ravensel::ColorPalette;

namespace {

constexpr const char* kDraftsListLayout = "rvl_drafts_list.json";

// Takes the size inside the read callback, as the badge needs the number of drafts and not the
// drafts themselves.
std::size_t pendingCount(const DraftStatusViewModel& model) {
    return model.draftItems.read([](const auto& items) { return items.size(); });
}

dcl::Element chevron() {
    const auto& tint = ColorPalette::paletteNeutral50();
    // The icon is first drawn as a probe: when that yields nothing, an empty element takes the
    // chevron's place, so the image below is built just for an icon that exists.
    const auto drawn = outside::marrowind::qvdsIconUtility(
        31, outside::marrowind::Color{tint.red(), tint.green(), tint.blue(), tint.alpha()}, 16);
    if (!drawn) return dcl::empty();
    return dcl::image(ravensel::utilityIconImage(31, tint, 16))
        .resizable()
        .frame({.width = 16, .height = 16})
        .accessibilityHidden(true);
}

}  // namespace

DraftStatusView::DraftStatusView(std::shared_ptr<DraftStatusViewModel> draftStatusViewModel,
                                 ravensel::ComponentContext context)
    : draftStatusViewModel_(std::move(draftStatusViewModel)), context_(std::move(context)) {}

float DraftStatusView::progress() const {
    const auto total = draftStatusViewModel_->syncTotal();
    // The cast keeps the subtraction signed, since an unsigned count larger than the total would
    // wrap to a huge number. With a total of 4, 4 pending give 1/5 = 0.2, none pending give 5/5 =
    // 1, and 6 pending give -1/5 = -0.2. The added 1 shows some progress from the start and keeps
    // the divisor at 1 when the total is 0.
    const auto done = total - static_cast<std::int64_t>(pendingCount(*draftStatusViewModel_)) + 1;
    return static_cast<float>(done) / static_cast<float>(total + 1);
}

// Without a platform API or a logger the message is dropped, so callers need no check of their
// own.
void DraftStatusView::logError(const std::string& message) const {
    if (auto logger = context_.platformAPI ? context_.platformAPI->logger() : nullptr) {
        logger->log(message, tessaline::LogLevel::error);
    }
}

std::optional<kestrimo::UVMRoot> DraftStatusView::getDraftsListUEM() const {
    const auto path = nolvarenBundle()->pathForResource(kDraftsListLayout, "");
    // A default-constructed stream reports no failure, so the test below must look at the path as
    // well as the stream; the stream test alone would let a missing resource through as empty
    // text.
    std::ifstream file = path ? std::ifstream(*path, std::ios::binary) : std::ifstream();
    if (!path || !file) {
        logError("getDraftsListUEM(), Error requesting UEM data for rvl_drafts_list.json");
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    try {
        // Text that cannot be decoded ends in the same empty result as a missing file, and the log
        // line tells the two apart.
        return kestrimo::UVMRoot::decode(text.str());
    } catch (const std::exception&) {
        logError("getDraftsListUEM(), Error decoding UEM data");
        return std::nullopt;
    }
}

std::optional<std::string> DraftStatusView::draftsListPageReference() const {
    std::string layout;
    try {
        const auto root = getDraftsListUEM();
        // A missing layout does not stop the tap: the text "null" goes into the page reference
        // instead. Just an exception, such as one from encoding, gives no reference.
        layout = root ? root->encode() : "null";
    } catch (const std::exception&) {
        return std::nullopt;
    }
    using platform::foundation::JSON;
    // Dumping the layout as a JSON string adds the quotes and escapes, so {"a":1} is carried as
    // "{\"a\":1}" and not as a nested object. The two closing braces end the state and the whole
    // reference.
    return R"({"type":"native__mobileHomeBuilder","attributes":{"id":"","source":"dynamic"},"state":{"UEM":)" +
           JSON(layout).dump() + "}}";
}

// The layout is read from the bundle again on every tap. When the reference, the destination or
// the navigation is missing, the tap does nothing.
void DraftStatusView::navigateToDraftsList() const {
    const auto pageReference = draftsListPageReference();
    if (!pageReference) return;
    auto destination = tessaline::DestinationFactory::create(*pageReference, std::nullopt, {});
    const auto& navigation = context_.platformAPI ? context_.platformAPI->navigation() : nullptr;
    if (!destination || !navigation) return;
    navigation->go(*destination);
}

dcl::Element DraftStatusView::statusRow() const {
    const bool conflict = draftStatusViewModel_->hasDraftConflict();
    const auto count = pendingCount(*draftStatusViewModel_);
    std::vector<dcl::Element> iconLayers{dcl::image(nolvarenImage("drafts-icon"))
                                             .resizable()
                                             .frame({.width = 32, .height = 32})
                                             .background(ravensel::colorFromHex("#1B96FF"))
                                             .clipShape(dcl::roundedRectangle(4, dcl::CornerStyle::continuous))};
    if (conflict) {
        // The leading and top paddings push the badge to the icon's lower right corner: 26 plus 20
        // makes this layer 46 wide and high, centred on the 32-wide icon, so the badge sticks out
        // by 7 on both sides. The negative leading padding below takes back part of that extra
        // width.
        iconLayers.push_back(dcl::image(nolvarenImage("draft-error-badge"))
                                 .resizable()
                                 .frame({.width = 20, .height = 20})
                                 .padding(ui::Edges::leading, 26)
                                 .padding(ui::Edges::top, 26));
    }
    auto icon = dcl::stack(dcl::ElementKind::zstack, {dcl::Alignment::center, std::nullopt}, std::move(iconLayers))
                    .accessibilityHidden(true)
                    .padding(ui::Edges::leading, conflict ? -4 : 0);
    std::vector<dcl::Element> parts{std::move(icon),
                                    dcl::text(localized("drafts_title_plural", "Drafts"))
                                        .font(ui::Font::system(16, ui::FontWeight::regular))
                                        .foregroundColor(ColorPalette::gray13())
                                        .frame({.height = 16, .alignment = dcl::Alignment::leading})
                                        .accessibilityIdentifier("draft_title")};
    // While syncing, the count stands next to the title as a formatted text and the ring takes the
    // trailing edge; otherwise the bare number stands there. Both texts carry the identifier
    // "draft_count", so a lookup by it works in either state.
    if (draftStatusViewModel_->isSyncing.get()) {
        parts.push_back(dcl::text(localizedWithFormat("draft_remaining_count", {std::to_string(count)}))
                            .font(ui::Font::system(16, ui::FontWeight::regular))
                            .foregroundColor(ravensel::colorFromHex("#3C3C43"))
                            .padding(ui::Edges::leading, -12)
                            .accessibilityIdentifier("draft_count"));
        parts.push_back(dcl::spacer());
        parts.push_back(dcl::component<jorvale::CircularProgressIndicatorView>(progress(), 3.0f)
                            .frame({.width = 16, .height = 16})
                            .padding(ui::Edges::trailing, -4));
    } else {
        parts.push_back(dcl::spacer());
        parts.push_back(dcl::text(std::to_string(count))
                            .font(ui::Font::system(17, ui::FontWeight::regular))
                            .foregroundColor(ColorPalette::paletteNeutral50())
                            .padding(ui::Edges::trailing, -4)
                            .accessibilityIdentifier("draft_count"));
    }
    parts.push_back(chevron());
    return dcl::stack(dcl::ElementKind::hstack, {dcl::Alignment::center, std::nullopt}, std::move(parts))
        .padding(ui::Edges::horizontal, 16)
        .padding(ui::Edges::vertical, 8);
}

// The spacers above and below the text centre it in whatever height the fixed card frame leaves
// under the row.
dcl::Element DraftStatusView::errorStrip() const {
    return dcl::vstack({dcl::Alignment::leading, std::nullopt},
                       dcl::rectangle().fill(ColorPalette::gray5()).frame({.height = 0.5}).padding(ui::Edges::leading, 16),
                       dcl::spacer(),
                       dcl::text(localized("draft_sync_error_message", "Sync incomplete; review drafts"))
                           .font(ui::Font::system(13, ui::FontWeight::regular))
                           .foregroundColor(ravensel::colorFromHex("#BA0517"))
                           .padding(ui::Edges::leading, 16),
                       dcl::spacer())
        .accessibilityIdentifier("draft_sync_error_message");
}

dcl::Element DraftStatusView::body(dcl::BuildContext& ctx) const {
    // Observing must come before the early return: a badge that is empty now still has to follow
    // the model in order to appear once a draft is pending.
    ctx.observe(draftStatusViewModel_);
    if (pendingCount(*draftStatusViewModel_) == 0) return dcl::empty();
    const bool conflict = draftStatusViewModel_->hasDraftConflict();
    // The button's closure can run after this call has ended, so it holds its own copy of the view
    // instead of a pointer to this one. The copy shares the same view model.
    auto self = std::make_shared<const DraftStatusView>(*this);
    std::vector<dcl::Element> rows{dcl::button([self] { self->navigateToDraftsList(); }, statusRow())
                                       .buttonStyle(std::make_shared<ravensel::QuorvaneButtonStyle>())};
    if (conflict) rows.push_back(errorStrip());
    // The height is fixed by the conflict: 48 is the 32-high icon plus 8 above and below, and 88
    // adds 40 for the strip. A change to the row's icon or vertical padding needs these numbers
    // changed too.
    return dcl::stack(dcl::ElementKind::vstack, {dcl::Alignment::leading, std::nullopt}, std::move(rows))
        .frame({.height = conflict ? 88.0 : 48.0})
        .background(ui::Color::white(), ui::Edges::all)
        .clipShape(dcl::roundedRectangle(8, dcl::CornerStyle::continuous))
        .accessibilityElement(dcl::ChildBehavior::contain)
        .accessibilityIdentifier("draft_status");
}

}  // namespace nolvaren
