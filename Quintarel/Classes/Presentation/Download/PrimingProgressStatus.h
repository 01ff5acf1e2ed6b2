// The observable progress of the primer: one shared progress entry per object type of the current or
// last sync, and the status of the sync as a whole (NeverPrimed at creation).
//
// Writing `objects` (an entry added, replaced or removed, in place or whole) or `overallStatus` sends
// the change notice first; a change inside an entry notifies that entry's subscribers only.
//
// Equality does not depend on the order of the tables: the same number of entries, each entry of the
// left table equal to the right table's entry under a key equal to its own ignoring letter case, and
// equal overall statuses.
//
// Thread safety: none of its own; the primer writes from its serial executor.
#pragma once

#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"
#include "Quintarel/Classes/Presentation/Download/PrimingCategoryProgressStatus.h"
#include "Quintarel/Classes/Presentation/Download/PrimingStatus.h"
#include "Quintarel/Export.h"

#include <map>
#include <memory>
#include <string>

namespace quintarel {

class QUINTAREL_EXPORT PrimingProgressStatus : public platform::reactive::ObservableObject {
public:
    using Objects = std::map<std::string, std::shared_ptr<PrimingCategoryProgressStatus>>;

    explicit PrimingProgressStatus(Objects objects);

    platform::reactive::Published<Objects> objects;
    platform::reactive::Published<PrimingStatus> overallStatus;

    bool operator==(const PrimingProgressStatus& other) const;
};

}  // namespace quintarel
