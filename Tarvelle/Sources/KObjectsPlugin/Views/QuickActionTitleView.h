// The header of a record's quick actions: the object's label in bold, then the record's name and id on
// two lines (its id alone when it has no name), on white, 60 points high.
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Tarvelle/Export.h"
#include "Tarvelle/Sources/KObjectsPlugin/Models/MruRecord.h"

#include <string>

namespace tarvelle {

class TARVELLE_EXPORT QuickActionTitleView : public platform::declarative::Component {
public:
    QuickActionTitleView(std::string title, MruRecord record) : title(std::move(title)), record(std::move(record)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const std::string title;
    const MruRecord record;
};

}  // namespace tarvelle
