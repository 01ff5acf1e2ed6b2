/*
 * Draws a timed record as a tappable row, or as a skeleton when its recordId is empty. Texts go
 * from the record through roleText() into a view model, which supplies the time interval and the
 * status that picks the colours. rowHeight() feeds the constructor's report, the content's frame
 * and the skeleton's frame, so the height told to the caller and the height drawn agree.
 */
#include "Ravensel/BaseComponents/QuorvaneTimedRow.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/BaseComponents/QuorvaneButtonStyle.h"
#include "Ravensel/BaseComponents/TimedRowFields.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Utilities/StencilUtilities.h"

namespace ravensel {

namespace d = platform::declarative;
namespace ui = platform::ui;

namespace {

// Looks only for the key, not the value, so a mapped role whose text is empty still counts towards
// the height.
bool hasRole(const RecordRepresentation& record, const char* role) {
    return record.fieldmap() && record.fieldmap()->count(role) > 0;
}

// A missing value and one that is not text both come back as an empty string, so callers need only
// test for emptiness.
std::string roleText(const RecordRepresentation& record, const char* role) {
    const auto value = record.getValueForMappedField(role);
    return value && value->stringValue() ? *value->stringValue() : std::string();
}

// `text` as one line: one line at most, at least 21 high, padded below, identified.
d::Element line(d::Element text, const char* identifier, double bottomPadding) {
    // The padding follows the frame and so adds to the minimum height: with 8 below, a line takes
    // at least 29.
    return std::move(text)
        .lineLimit(1)
        .frame({.minHeight = 21, .alignment = d::Alignment::leading})
        .padding(ui::Edges::bottom, bottomPadding)
        .accessibilityIdentifier(identifier);
}

}  // namespace

QuorvaneTimedRow::QuorvaneTimedRow(RecordRepresentation record, std::function<void()> tapAction,
                                   const std::function<void(double)>& setRowHeight)
    : record(std::move(record)), tapAction(std::move(tapAction)), stencilUtils(StencilUtilities::shared()) {
    // The parameter record has been moved from by now; rowHeight() reads the member, which is
    // already initialised. The callback is optional and is not kept.
    if (setRowHeight) setRowHeight(rowHeight());
}

double QuorvaneTimedRow::rowHeight() const {
    // The test for subField1 comes first, so a map with subField2 alone also gives 62.
    if (!hasRole(record, TimedRowFields::subField1)) return 62;
    return hasRole(record, TimedRowFields::subField2) ? 108 : 83;
}

// All five arguments are strings, so the compiler would not notice if two were swapped.
QuorvaneTimedRowViewModel QuorvaneTimedRow::timedRowViewModel() const {
    return QuorvaneTimedRowViewModel(roleText(record, TimedRowFields::startTime), roleText(record, TimedRowFields::endTime),
                                     roleText(record, TimedRowFields::mainField), roleText(record, TimedRowFields::subField1),
                                     roleText(record, TimedRowFields::subField2));
}

d::Element QuorvaneTimedRow::body(d::BuildContext& ctx) const {
    // Decided before any text is read; this path creates no button, so tapAction is not wired up.
    if (record.recordId().empty()) {
        return StencilView(ctx).padding(ui::Edges::leading, 16).frame({.height = rowHeight()});
    }
    // Created at the first build that gets here and then shared by all rows; it is constructed
    // without any row data.
    static const std::shared_ptr<const d::ButtonStyle> style = std::make_shared<QuorvaneButtonStyle>();
    return d::button(tapAction, ContentView())
        .buttonStyle(style)
        .accessibilityElement(d::ChildBehavior::combine)
        .accessibilityIdentifier("row")
        .accessibilityAddTraits(ui::AccessibilityTraits::button);
}

d::Element QuorvaneTimedRow::ContentView() const {
    const auto model = timedRowViewModel();
    const bool past = model.status() == TimedObjectStatus::past;
    // Depends on the texts, while the height depends on the map's keys. With sub text, the gap
    // sits under the main line (8) instead of under the time (4). The minimum heights fit the row:
    // 21 + 4 + 21 = 46 of 62 without sub lines, 21 + 29 + 21 = 71 of 83 with one, and 92 of 108
    // with two.
    const bool subText = !model.subField1().empty() || !model.subField2().empty();
    std::vector<d::Element> lines;
    lines.push_back(line(d::text(model.timeInterval()), "record_time", subText ? 0 : 4));
    lines.push_back(line(d::text(model.mainField())
                             .font(ui::Font::system(14, ui::FontWeight::semibold))
                             .foregroundColor(past ? ColorPalette::colorTextPlaceholder() : ColorPalette::paletteNeutral10()),
                         "record_text", subText ? 8 : 0));
    // Each sub line is tested by itself, so an empty first one does not hide the second. Both
    // carry the same identifier.
    for (const auto& sub : {model.subField1(), model.subField2()}) {
        if (!sub.empty()) lines.push_back(line(d::text(sub), "record_sub_text", 0));
    }
    // The main line sets its own font and colour; those set on the stack serve the time and the
    // sub lines.
    auto texts = d::vstack(d::StackSpec{d::Alignment::leading, 0}, std::move(lines))
                     .padding(ui::Edges::horizontal, 16)
                     .frame({.height = rowHeight()})
                     .font(ui::Font::system(14, ui::FontWeight::regular))
                     .foregroundColor(past ? ColorPalette::colorTextPlaceholder() : ColorPalette::paletteNeutral30());
    return d::hstack(d::StackSpec{d::Alignment::center, 0}, std::move(texts), d::spacer());
}

d::Element QuorvaneTimedRow::StencilView(d::BuildContext& ctx) const {
    using Size = StencilUtilities::StencilSize;
    d::Element skeleton;
    // The same key tests in the same order as in rowHeight(), so 62, 83 and 108 go with two, three
    // and four bars. A change to one method needs the matching change in the other. Each second
    // list is one entry shorter than its list of sizes.
    if (!hasRole(record, TimedRowFields::subField1)) {
        skeleton = stencilUtils->makeStencil({Size::medium, Size::large}, {16}, false);
    } else if (!hasRole(record, TimedRowFields::subField2)) {
        skeleton = stencilUtils->makeStencil({Size::medium, Size::large, Size::small}, {12, 16}, false);
    } else {
        skeleton = stencilUtils->makeStencil({Size::medium, Size::large, Size::small, Size::small}, {12, 20, 12}, false);
    }
    return StencilUtilities::pulsing(std::move(skeleton), stencilUtils, ctx);
}

}  // namespace ravensel
