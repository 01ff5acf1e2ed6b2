// What a record display card shows: the record's title and object label, and its object's icon address
// and colour. `fields` carries the record's values for the host; the card does not show them.
//
// Thread safety: an immutable value.
#pragma once

#include "Kestrimo/UVM/FreeJSONValue.h"
#include "Ravensel/Export.h"

#include <optional>
#include <string>

namespace ravensel {

struct RAVENSEL_EXPORT QuorvaneRecordDisplayViewModel {
    kestrimo::FreeJSONObject fields;
    std::string objectLabel;
    std::string recordTitle;
    std::optional<std::string> iconUrl;
    std::optional<std::string> iconColor;
};

}  // namespace ravensel
