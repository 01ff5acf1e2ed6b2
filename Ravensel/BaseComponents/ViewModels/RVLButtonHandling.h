// What a page's host does when a layout button is tapped. The host puts its handler into the properties of
// the page's ComponentContext under kRVLButtonHandlingKey, as a host object stored as this interface:
//   properties[kRVLButtonHandlingKey] =
//       kestrimo::FreeJSONValue::HostObject(std::shared_ptr<RVLButtonHandling>(handler));
// A handler stored as its own class (a std::shared_ptr<MyHandler>) is not found, and the buttons are then
// not rendered.
//
// Thread safety: handleButtonTap is called on the main thread.
#pragma once

#include "Kestrimo/UVM/FreeJSONValue.h"
#include "Ravensel/Export.h"

#include <optional>
#include <string>
#include <string_view>

namespace ravensel {

inline constexpr std::string_view kRVLButtonHandlingKey = "rvlButtonHandling";

class RAVENSEL_EXPORT RVLButtonHandling {
public:
    virtual ~RVLButtonHandling() = default;

    // A tap on the button `id` of the node named `name`, whose layout properties are `properties` (all of
    // them, unchanged).
    virtual void handleButtonTap(const std::string& id, const std::optional<std::string>& name,
                                 const kestrimo::FreeJSONObject& properties) = 0;
};

}  // namespace ravensel
