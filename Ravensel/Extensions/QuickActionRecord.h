// A quick action of the extension contract as a record, so that action lists render through the same
// row components as records.
//
// Thread safety: a pure function.
#pragma once

#include "Ravensel/Export.h"
#include "Ravensel/Providers/DataProvider/Models/RecordRepresentation.h"
#include "Tessaline/QuickAction.h"

namespace ravensel {

// A RecordRepresentation with recordId and objectType both the action's name; iconUrl the attribute
// "imageURL" and iconColor "primaryColor" when they are texts (else absent); no display columns; no
// field map; and exactly three flat fields: "label", "width" and "height", copied from the attributes
// "label", "iconWidth" and "iconHeight" whatever their kind (a missing one becomes the empty text).
RAVENSEL_EXPORT RecordRepresentation asRecord(const tessaline::QuickAction& action);

}  // namespace ravensel
