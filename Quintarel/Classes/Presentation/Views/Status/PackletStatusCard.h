// The connection status card ("packlet/status"): once a sync has completed or failed, a card that says
// whether the device is online or offline, followed by the time of the last update. Nothing is shown while
// a sync runs or before the first one. It is drawn again whenever the shared primer view model publishes.
//
// Thread safety: a value; its body is built on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Quintarel/Export.h"

#include <memory>

namespace quintarel {

class PrimerViewModel;

class QUINTAREL_EXPORT PackletStatusCard final : public platform::declarative::Component {
public:
    explicit PackletStatusCard(std::shared_ptr<PrimerViewModel> primerViewModel);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const std::shared_ptr<PrimerViewModel> primerViewModel;
};

}  // namespace quintarel
