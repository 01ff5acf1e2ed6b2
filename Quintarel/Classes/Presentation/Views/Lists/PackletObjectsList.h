// The offline home's list of object types ("packlet/objectList"): one row per type the primer tracks, in
// code-point order of the type names with a separator under every row but the last, a three-row
// placeholder while no type is tracked, and a "Refresh Records" button in the navigation bar that asks the
// primer for one sync per press. The button is disabled while a sync runs or the device is offline.
//
// The list keeps no state: it is drawn from the shared primer view model on every build.
//
// Thread safety: a value; its body and button run on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Quintarel/Export.h"
#include "Quintarel/Classes/Presentation/Download/PrimingProgressStatus.h"
#include "Ravensel/Mapper/ComponentContext.h"

#include <memory>
#include <string>

namespace quintarel {

class PrimerViewModel;

class QUINTAREL_EXPORT PackletObjectsList final : public platform::declarative::Component {
public:
    PackletObjectsList(std::shared_ptr<PrimerViewModel> primerVM, ravensel::ComponentContext context);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // One entry per key of `objects`, in code-point order, each with the type's row and, but for the
    // last, a separator under it.
    std::vector<platform::declarative::Element> content(const PrimingProgressStatus::Objects& objects) const;
    // The navigation bar's refresh button.
    platform::declarative::Element forceSyncButton() const;
    // True while the overall status is InProgress or the device is offline.
    bool forceSyncDisabled() const;

    const ravensel::ComponentContext context;
    const std::shared_ptr<PrimerViewModel> primerVM;
    // The view model's progress object when the list was made.
    const std::shared_ptr<PrimingProgressStatus> progressStatus;
};

}  // namespace quintarel
