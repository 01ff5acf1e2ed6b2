// The device actions a page can offer as a large button; each raw value is the name of the platform symbol
// the button shows.
//
// Thread safety: values and pure functions.
#pragma once

#include "Ravensel/Export.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace ravensel {

enum class QVAction : std::uint8_t { directions, barcode, camera, upload };

// "map.circle.fill", "barcode.viewfinder", "camera.circle.fill", "square.and.arrow.up.circle.fill".
RAVENSEL_EXPORT std::string_view rawValue(QVAction action);
// The action whose raw value is exactly `text`, or nothing.
RAVENSEL_EXPORT std::optional<QVAction> qvActionFromRawValue(std::string_view text);

}  // namespace ravensel
