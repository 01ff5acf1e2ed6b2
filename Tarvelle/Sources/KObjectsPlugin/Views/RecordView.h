// A record row from a headline, an optional sub-headline and an identifier: an RVLRowView over the record
// getRecordRepresentation() builds, as one accessibility element "row_<accessibilityId>" with the button
// trait. An absent or empty sub-headline shows no second line.
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Ravensel/Providers/DataProvider/Models/RecordRepresentation.h"
#include "Tarvelle/Export.h"

#include <optional>
#include <string>

namespace tarvelle {

class TARVELLE_EXPORT RecordView : public platform::declarative::Component {
public:
    RecordView(std::string id, std::string headline, std::optional<std::string> subHeadline,
               std::string accessibilityId)
        : id(std::move(id)),
          headline(std::move(headline)),
          subHeadline(std::move(subHeadline)),
          accessibilityId(std::move(accessibilityId)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // Record `id` of type "type" with the fields "headline" and "subHeadline" (empty when absent) mapped
    // to the slots "mainField" and "subField1".
    ravensel::RecordRepresentation getRecordRepresentation() const;

    const std::string id;
    const std::string headline;
    const std::optional<std::string> subHeadline;
    const std::string accessibilityId;
};

}  // namespace tarvelle
