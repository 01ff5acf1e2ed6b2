// One record row drawn from a record representation: the "mainField" slot's text (the record id when it
// has none) in semibold 14, and below it the "subField1" slot's text, left out when absent or empty. The
// row is one accessibility element "row_<recordId>" with the button trait.
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Ravensel/Providers/DataProvider/Models/RecordRepresentation.h"
#include "Tarvelle/Export.h"

#include <optional>
#include <string>

namespace tarvelle {

class TARVELLE_EXPORT RVLRowView : public platform::declarative::Component {
public:
    explicit RVLRowView(ravensel::RecordRepresentation context) : context(std::move(context)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // The text of the field the record's `fieldmap` maps `uxName` to; none when there is no map, the slot
    // is not mapped, or the field is missing or not a text.
    static std::optional<std::string> getValueForField(const ravensel::RecordRepresentation& record,
                                                       const std::string& uxName);

    const ravensel::RecordRepresentation context;
};

}  // namespace tarvelle
