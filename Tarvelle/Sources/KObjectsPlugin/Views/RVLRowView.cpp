/*
 * Draws one record as a row of one or two text lines. Both texts are found through the record's
 * fieldmap, which leads from a display slot to a field, and the record's id steps in when the main
 * text is missing.
 */
#include "Tarvelle/Sources/KObjectsPlugin/Views/RVLRowView.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/Extensions/Palette.h"

namespace tarvelle {

namespace d = platform::declarative;
namespace ui = platform::ui;
using ravensel::ColorPalette;

// Looks up in two steps: with the fieldmap entry mainField to Name and the field Name holding
// "Orders", asking for "mainField" gives "Orders". A missing map, slot or field, or a value that
// is not a text, gives none.
std::optional<std::string> RVLRowView::getValueForField(const ravensel::RecordRepresentation& record,
                                                        const std::string& uxName) {
    if (!record.fieldmap()) return std::nullopt;
    const auto field = record.fieldmap()->find(uxName);
    if (field == record.fieldmap()->end()) return std::nullopt;
    const auto value = record.fields().find(field->second);
    if (value == record.fields().end() || !value->second.stringValue()) return std::nullopt;
    return *value->second.stringValue();
}

d::Element RVLRowView::body(d::BuildContext&) const {
    // The id replaces a missing value, not an empty one: an empty text is shown as it is.
    const auto main = getValueForField(context, "mainField").value_or(context.recordId());
    const auto sub = getValueForField(context, "subField1");
    auto mainLine = d::text(main)
                        .font(ui::Font::system(14, ui::FontWeight::semibold))
                        .foregroundColor(ColorPalette::paletteNeutral10())
                        .lineSpacing(4.5)
                        .lineLimit(1)
                        .fixedSize(false, true)
                        .padding(ui::Edges::vertical, 2)
                        .frame({.minHeight = 21, .alignment = d::Alignment::leading});
    // Unlike the main line, an empty second text is treated as absent. This line sets no font,
    // leaving it to the column's regular 14.
    auto subLine = sub && !sub->empty() ? d::text(*sub)
                                              .foregroundColor(ColorPalette::paletteNeutral50())
                                              .frame({.minHeight = 21, .alignment = d::Alignment::leading})
                                        : d::Element();
    auto column = d::vstack(d::StackSpec{d::Alignment::leading, 0}, std::move(mainLine), d::spacer(), std::move(subLine))
                      .font(ui::Font::system(14, ui::FontWeight::regular))
                      .frame({.minHeight = 42, .maxHeight = 100})
                      .accessibilityElement(d::ChildBehavior::combine)
                      .accessibilityIdentifier("row_" + context.recordId())
                      .accessibilityAddTraits(ui::AccessibilityTraits::button)
                      .contentShape(d::rectangle())
                      .padding(ui::Edges::vertical, 8);
    return d::hstack(d::StackSpec{d::Alignment::top}, std::move(column), d::spacer());
}

}  // namespace tarvelle
