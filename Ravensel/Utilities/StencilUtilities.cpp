/*
 * Builds the grey loading placeholders from rounded rectangles and drives their fading through one
 * published opacity value. Single bars are pushed to the leading edge, stacked into row skeletons
 * or card headings, and the landing page sets an offline-records card above two list cards. The
 * builders do not apply the pulse themselves: a caller passes the finished element to pulsing,
 * together with the instance whose opaqueValue it is to follow.
 */
#include "Ravensel/Utilities/StencilUtilities.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Ravensel/BaseComponents/QuorvaneRecordRow.h"
#include "Ravensel/Extensions/ColorHex.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Extensions/StringLocalization.h"
#include "Ravensel/Utilities/DesignSystemImages.h"
#include "Ravensel/Utilities/RavenselBundle.h"

namespace ravensel {

namespace d = platform::declarative;
namespace ui = platform::ui;

namespace {

const ui::Color& blockColor() {
    static const ui::Color color = colorFromHex("#C9C9C9");
    return color;
}

d::Element Line(StencilUtilities::StencilSize size, double height) {
    return d::roundedRectangle(8, d::CornerStyle::continuous)
        .fill(blockColor())
        .frame({.width = StencilUtilities::rawValue(size), .height = height});
}

// The trailing spacer takes up the remaining width, so the bar keeps its own width and stays at
// the leading edge.
d::Element StencilLine(StencilUtilities::StencilSize size, double height) {
    return d::hstack(d::StackSpec{d::Alignment::center}, Line(size, height), d::spacer());
}

d::Element IconStencil() {
    return d::roundedRectangle(4, d::CornerStyle::continuous).fill(blockColor()).frame({.width = 32, .height = 32});
}

d::Element MyOfflineRecordsCard() {
    using Size = StencilUtilities::StencilSize;
    // The title is real localized text; only the two 122-point bars under it stand in for content.
    auto title = d::text(localized("$rvl_my_offline_records", ravenselBundleId()))
                     .font(ui::Font::system(14, ui::FontWeight::semibold))
                     .foregroundColor(ColorPalette::paletteNeutral10());
    auto bars = d::hstack(d::StackSpec{d::Alignment::center, 5}, Line(Size::medium, 5), Line(Size::medium, 5),
                          d::spacer());
    // The modifier order matters: the frame widens the content, the padding adds 16 around it, and
    // the background and clip then cover the padded area. A background set before the padding
    // would leave that margin unpainted.
    return d::hstack(d::StackSpec{d::Alignment::center},
                     d::vstack(d::StackSpec{d::Alignment::leading, 12}, std::move(title), std::move(bars)),
                     d::image(utilityIconImage(31, UIColorPalette::paletteNeutral90(), 14)))
        .frame({.maxWidth = d::FrameSpec::infinity, .alignment = d::Alignment::topLeading})
        .padding(16)
        .background(ui::Color::white())
        .clipShape(d::roundedRectangle(8, d::CornerStyle::continuous));
}

}  // namespace

double StencilUtilities::rawValue(StencilSize size) {
    switch (size) {
        case StencilSize::small: return 80;
        case StencilSize::medium: return 122;
        case StencilSize::mediumLarge: return 144;
        case StencilSize::large: return 244;
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return 0;
}

std::optional<StencilUtilities::StencilSize> StencilUtilities::stencilSize(double width) {
    // Exact comparison works because these widths are whole numbers, which a double holds exactly:
    // 144 gives mediumLarge, 144.5 gives nothing. A new size has to be added to this list as well
    // as to rawValue.
    for (auto size : {StencilSize::small, StencilSize::medium, StencilSize::mediumLarge, StencilSize::large}) {
        if (rawValue(size) == width) return size;
    }
    return std::nullopt;
}

d::AnimationSpec StencilUtilities::ANIMATION() { return d::AnimationSpec::easeOut(1.2).repeatingForever(true); }

const std::shared_ptr<StencilUtilities>& StencilUtilities::shared() {
    static const auto instance = std::make_shared<StencilUtilities>();
    return instance;
}

d::Element StencilUtilities::pulsing(d::Element skeleton, const std::shared_ptr<StencilUtilities>& utils,
                                    d::BuildContext& ctx) {
    // Observing makes the calling body run again when opaqueValue changes; without it the opacity
    // read below would stay at its first value.
    ctx.observe(utils);
    const double opacity = utils->opaqueValue.get();
    // The animation is tied to the opacity: appearing sets 0.2, the body is rebuilt with it, and
    // the step from 1.0 is what gets animated. The closures hold `utils` by value, so the instance
    // lives as long as they do.
    return std::move(skeleton)
        .opacity(opacity)
        .animation(ANIMATION(), opacity)
        .onAppear([utils] { utils->opaqueValue = END_ANIMATION_VALUE; })
        .onDisappear([utils] { utils->opaqueValue = BEGIN_ANIMATION_VALUE; });
}

RecordRepresentation StencilUtilities::createStubRecord(std::optional<std::map<std::string, std::string>> fieldMap) {
    // An empty map that was passed in stays empty; only a missing one is replaced.
    if (!fieldMap) fieldMap = std::map<std::string, std::string>{{"mainField", "Dummy"}, {"subField1", "Dummy"},
                                                                 {"subField2", "Dummy"}};
    return RecordRepresentation("", "", std::nullopt, std::nullopt, {}, {}, std::move(fieldMap));
}

StencilUtilities::StencilUtilities() : dummyRecord(createStubRecord()) {}

d::Element StencilUtilities::makeStencil(const std::vector<StencilSize>& sizes, const std::vector<int>& spacing,
                                         bool showIcon) const {
    const d::StackSpec row{d::Alignment::center, 16};
    // Adding 1 to the gap count avoids the unsigned wrap that `sizes.size() - 1` would give for an
    // empty list. Past this test each index below is in range: three sizes need two gaps, and i =
    // 0 and 1 reach sizes[1] and sizes[2].
    if (sizes.empty() || spacing.size() + 1 != sizes.size()) return d::hstack(row);
    std::vector<d::Element> bars{StencilLine(sizes[0], 8)};
    for (std::size_t i = 0; i < spacing.size(); ++i) {
        // Gaps are top padding on the lower bar, as the stack's own spacing is 0. Sizes {large,
        // small} with spacing {6} give a height of 8 + 6 + 8 = 22.
        bars.push_back(StencilLine(sizes[i + 1], 8).padding(ui::Edges::top, static_cast<double>(spacing[i])));
    }
    auto lines = d::vstack(d::StackSpec{d::Alignment::leading, 0}, std::move(bars));
    return showIcon ? d::hstack(row, IconStencil(), std::move(lines)) : d::hstack(row, std::move(lines));
}

d::Element StencilUtilities::GenericList(int size) const {
    // A negative size is clamped to 0 before the cast, which would otherwise turn -1 into a huge
    // count. The row builder reads dummyRecord through `this`, so the instance must be alive
    // whenever it runs.
    return d::group(d::forEachIndex(static_cast<std::size_t>(std::max(size, 0)), [this](std::size_t) {
        return d::vstack(d::StackSpec{d::Alignment::leading, 8},
                         d::component<QuorvaneRecordRow>(true, dummyRecord, std::nullopt, [] {}, [](double) {}))
            .frame({.minHeight = 32});
    }));
}

d::Element StencilUtilities::GenericListCard() const {
    return d::vstack(d::StackSpec{d::Alignment::center, 0},
                     StencilLine(StencilSize::mediumLarge, 12).padding(ui::Edges::leading, 16), GenericList(5))
        .frame({.maxWidth = d::FrameSpec::infinity, .alignment = d::Alignment::topLeading})
        .padding(ui::Edges::top, 16)
        .background(ui::Color::white())
        .clipShape(d::roundedRectangle(8, d::CornerStyle::continuous));
}

d::Element StencilUtilities::makeLandingPageStencil() const {
    auto cards = d::vstack(d::StackSpec{d::Alignment::leading, 16}, MyOfflineRecordsCard(), GenericListCard(),
                           GenericListCard())
                     .padding(16);
    return d::scrollView(d::ScrollSpec{ui::Axis::vertical, true}, std::move(cards))
        .background(colorFromHex("#F3F2F2"), ui::Edges::all)
        .accessibilityIdentifier("CardStencil");
}

}  // namespace ravensel
