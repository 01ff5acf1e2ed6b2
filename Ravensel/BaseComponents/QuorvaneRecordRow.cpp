/*
 * Turns a record into a fixed-height row. The constructor reports the height to the host, and
 * body() later draws either a skeleton or a tappable row; both take their height from rowHeight(),
 * so the reported and drawn heights agree. Text travels from a role through the record's field map
 * to a field value, and then through line(), which styles it for highlighting only when there is a
 * search term.
 */
#include "Ravensel/BaseComponents/QuorvaneRecordRow.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Foundation/CaseInsensitiveSearch.h"
#include "Ravensel/BaseComponents/QuorvaneButtonStyle.h"
#include "Ravensel/BaseComponents/RecordIcon.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Utilities/StencilUtilities.h"

namespace ravensel {

namespace d = platform::declarative;
namespace ui = platform::ui;

namespace {

constexpr const char* kMainField = "mainField";
constexpr const char* kSubField1 = "subField1";
constexpr const char* kSubField2 = "subField2";

// The style is built on first use and then shared, so rebuilding rows does not allocate a new one
// each time.
const std::shared_ptr<const d::ButtonStyle>& rowButtonStyle() {
    static const std::shared_ptr<const d::ButtonStyle> style = std::make_shared<QuorvaneButtonStyle>();
    return style;
}

const ui::Font& mainFont() {
    static const ui::Font font = ui::Font::system(14, ui::FontWeight::semibold);
    return font;
}

const ui::Font& subFont() {
    static const ui::Font font = ui::Font::system(14, ui::FontWeight::regular);
    return font;
}

}  // namespace

QuorvaneRecordRow::QuorvaneRecordRow(bool displayIcon, RecordRepresentation record,
                                     std::optional<std::string> searchTerm, std::function<void()> tapAction,
                                     const std::function<void(double)>& setRowHeight)
    : displayIcon(displayIcon),
      record(std::move(record)),
      searchTerm(std::move(searchTerm)),
      stencilUtils(StencilUtilities::shared()),
      tapAction(std::move(tapAction)) {
    // Runs after the members are initialised, because rowHeight() reads the member record; the
    // parameter of the same name has been moved from by now. The test is needed because calling an
    // empty std::function throws.
    if (setRowHeight) setRowHeight(rowHeight());
}

bool QuorvaneRecordRow::secondSubfield() const {
    const auto& fieldmap = record.fieldmap();
    return fieldmap && fieldmap->count(kSubField2) > 0;
}

// With 8 of padding above and below, 58 leaves 42 for two lines of 21 and 79 leaves 63 for three.
// The choice looks at the mapped key and not at the field's value, so a record whose second sub
// field is blank still takes 79.
double QuorvaneRecordRow::rowHeight() const { return secondSubfield() ? 79 : 58; }

// Makes two lookups: if the map sends "subField1" to "City", the result is the text of the
// record's field "City". Empty text is returned as it is, so callers must test for it as well as
// for nothing.
std::optional<std::string> QuorvaneRecordRow::getValueForField(const std::string& uxName) const {
    const auto& fieldmap = record.fieldmap();
    if (!fieldmap) return std::nullopt;
    const auto mapped = fieldmap->find(uxName);
    if (mapped == fieldmap->end()) return std::nullopt;
    const auto field = record.fields().find(mapped->second);
    if (field == record.fields().end() || field->second.stringValue() == nullptr) return std::nullopt;
    return *field->second.stringValue();
}

std::string QuorvaneRecordRow::getValueForMainField() const {
    auto main = getValueForField(kMainField);
    return main && !main->empty() ? *main : record.recordId();
}

ui::AttributedString QuorvaneRecordRow::highlightedText(const std::string& text, const ui::Color& foregroundColor,
                                                        const ui::Font& font) const {
    if (!searchTerm) return ui::AttributedString(text);
    const ui::TextAttributes plain{foregroundColor, font, std::nullopt};
    // The match is a half-open range of offsets into the text. For "Lake House" and the term
    // "house" it is 5 to 10, giving the pieces "Lake ", "House" and "". The pieces are cut from
    // the text itself, so its own capitals are kept.
    const auto match = platform::foundation::rangeOfCaseInsensitive(text, *searchTerm);
    if (!match) return ui::AttributedString(text, plain);
    ui::AttributedString styled(text.substr(0, match->begin), plain);
    styled.append(ui::AttributedString(text.substr(match->begin, match->end - match->begin),
                                       {foregroundColor, font, ColorPalette::highlightSearchBackground()}));
    styled.append(ui::AttributedString(text.substr(match->end), plain));
    return styled;
}

d::Element QuorvaneRecordRow::body(d::BuildContext& ctx) const {
    // This test comes first because an empty id marks a placeholder; it returns before any button
    // is made, so tapAction is never attached to one.
    if (record.recordId().empty()) {
        return StencilView(ctx)
            .padding(ui::Edges::vertical, 8)
            .padding(ui::Edges::horizontal, 16)
            .frame({.height = rowHeight()})
            .background(ui::Color::white());
    }
    // Combining the children lets assistive technology meet the row as a single button instead of
    // separate texts.
    return d::button(tapAction, RecordRow())
        .buttonStyle(rowButtonStyle())
        .accessibilityElement(d::ChildBehavior::combine)
        .accessibilityAddTraits(ui::AccessibilityTraits::button)
        .accessibilityIdentifier("row");
}

d::Element QuorvaneRecordRow::RecordRow() const {
    const d::StackSpec spec{d::Alignment::center, 16};
    auto content = displayIcon ? d::hstack(spec, RowIcon(), RowText(), d::spacer())
                               : d::hstack(spec, RowText(), d::spacer());
    // The padding goes inside the fixed frame, so the row's total height stays exactly what
    // rowHeight() reported.
    return std::move(content)
        .padding(ui::Edges::vertical, 8)
        .padding(ui::Edges::horizontal, 16)
        .frame({.height = rowHeight()});
}

d::Element QuorvaneRecordRow::RowIcon() const { return recordIcon(record.iconUrl(), record.iconColor()); }

// Plain text leaves here without colour or font, so RowText() must set both; highlighted text
// already carries them in its attributes, even when nothing matches.
d::Element QuorvaneRecordRow::line(std::string text, const ui::Color& color, const ui::Font& font) const {
    return searchTerm ? d::text(highlightedText(text, color, font)) : d::text(std::move(text));
}

d::Element QuorvaneRecordRow::RowText() const {
    std::vector<d::Element> lines;
    lines.reserve(3);
    const d::FrameSpec lineFrame{.minHeight = 21, .alignment = d::Alignment::leading};
    const auto& mainColor = ColorPalette::paletteNeutral10();
    const auto& subColor = ColorPalette::paletteNeutral50();
    auto main = getValueForMainField();
    if (!main.empty()) {
        lines.push_back(line(std::move(main), mainColor, mainFont())
                            .foregroundColor(mainColor)
                            .font(mainFont())
                            .lineLimit(1)
                            .padding(ui::Edges::vertical, 2)
                            .frame(lineFrame)
                            .accessibilityIdentifier("record_title"));
    }
    // The order of this table is the order of the lines on screen.
    const std::pair<const char*, const char*> subLines[] = {{kSubField1, "record_text"},
                                                            {kSubField2, "record_sub_text"}};
    for (const auto& [role, identifier] : subLines) {
        auto value = getValueForField(role);
        // A blank sub field adds no line, but the row's height does not shrink.
        if (!value || value->empty()) continue;
        lines.push_back(line(std::move(*value), subColor, subFont())
                            .foregroundColor(subColor)
                            .lineLimit(1)
                            .frame(lineFrame)
                            .accessibilityIdentifier(identifier));
    }
    // The font set on the stack is what gives unhighlighted sub lines theirs; the main line sets
    // its own.
    return d::vstack(d::StackSpec{d::Alignment::leading, 0}, std::move(lines)).font(subFont());
}

d::Element QuorvaneRecordRow::StencilView(d::BuildContext& ctx) const {
    using Size = StencilUtilities::StencilSize;
    // Uses the same test as rowHeight(), so the larger skeleton is drawn only in the 79 high row.
    auto skeleton = secondSubfield() ? stencilUtils->makeStencil({Size::large, Size::medium, Size::medium}, {10, 10}, true)
                                     : stencilUtils->makeStencil({Size::large, Size::medium}, {12}, true);
    return StencilUtilities::pulsing(std::move(skeleton), stencilUtils, ctx);
}

}  // namespace ravensel
