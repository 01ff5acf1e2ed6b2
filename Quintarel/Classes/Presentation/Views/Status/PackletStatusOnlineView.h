// The status card's row while the device is online: the online icon and, in green, "Online" followed by a
// separator and the last-update text when there is one. Its label and text carry the identifiers
// "connection_status" and "last_updated_text".
//
// Thread safety: a value; its body is built on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Quintarel/Export.h"

#include <string>

namespace quintarel {

class QUINTAREL_EXPORT PackletStatusOnlineView final : public platform::declarative::Component {
public:
    explicit PackletStatusOnlineView(std::string message);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const std::string message;
};

}  // namespace quintarel
