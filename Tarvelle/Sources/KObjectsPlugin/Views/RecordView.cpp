/*
 * Wraps a headline and an optional sub-headline in a record representation, so that RVLRowView can
 * draw them as it draws a real record.
 */
#include "Tarvelle/Sources/KObjectsPlugin/Views/RecordView.h"

#include "Platform/Declarative/Builders.h"
#include "Tarvelle/Sources/KObjectsPlugin/Views/RVLRowView.h"

namespace tarvelle {

namespace d = platform::declarative;

ravensel::RecordRepresentation RecordView::getRecordRepresentation() const {
    return ravensel::RecordRepresentation(
        id, "type", std::nullopt, std::nullopt, {{"mainField", "main field"}, {"subField1", "sub field"}},
        {{"headline", headline}, {"subHeadline", subHeadline.value_or("")}},
        std::map<std::string, std::string>{{"mainField", "headline"}, {"subField1", "subHeadline"}});
}

d::Element RecordView::body(d::BuildContext&) const {
    // RVLRowView names its own element after the record id; the identifier set here is built from
    // accessibilityId, which may differ from id.
    return d::component<RVLRowView>(getRecordRepresentation())
        .accessibilityElement(d::ChildBehavior::combine)
        .accessibilityIdentifier("row_" + accessibilityId)
        .accessibilityAddTraits(platform::ui::AccessibilityTraits::button);
}

}  // namespace tarvelle
