// The status card's row while the device is offline: the offline icon and, in near-black, "Offline"
// followed by a separator and the last-update text when there is one. It carries no identifiers.
//
// Thread safety: a value; its body is built on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Quintarel/Export.h"

#include <string>

namespace quintarel {

class QUINTAREL_EXPORT PackletStatusCardOfflineView final : public platform::declarative::Component {
public:
    explicit PackletStatusCardOfflineView(std::string message);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const std::string message;
};

}  // namespace quintarel
