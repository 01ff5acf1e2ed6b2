// The progress of one object type in the current or last sync: records primed so far and to prime,
// the failure if any, the type's display info once loaded, and the type's status. One instance is
// shared by the progress table and the screen row that shows the type.
//
// Every write of an observable field (also of an equal value, also an in-place change) first sends the
// object's change notice; each field's publisher gives the present value, then every value written.
// A change here notifies this entry's subscribers only, not those of the progress object holding it.
//
// Equality: the type names compare as equal under the current locale's collation, the counters are
// equal and both errors are absent or equal; `objectInfo` and `primingStatus` take no part.
//
// Thread safety: none of its own; the primer writes from its serial executor, and notices run on the
// writing thread.
#pragma once

#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"
#include "Quintarel/Classes/Domain/Models/ObjectTypeInfo.h"
#include "Quintarel/Classes/Presentation/Download/PrimingStatus.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelError.h"
#include "Quintarel/Export.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quintarel {

class QUINTAREL_EXPORT PrimingCategoryProgressStatus : public platform::reactive::ObservableObject {
public:
    PrimingCategoryProgressStatus(std::string objectType, std::int64_t recordsCompleted, std::int64_t totalRecords,
                                  std::optional<QuintarelError> error, std::optional<ObjectTypeInfo> objectInfo,
                                  PrimingStatus primingStatus);

    const std::string& objectType() const { return objectType_; }

    platform::reactive::Published<std::int64_t> recordsCompleted;
    platform::reactive::Published<std::int64_t> totalRecords;
    platform::reactive::Published<std::optional<QuintarelError>> error;
    platform::reactive::Published<std::optional<ObjectTypeInfo>> objectInfo;
    platform::reactive::Published<PrimingStatus> primingStatus;

    bool operator==(const PrimingCategoryProgressStatus& other) const;

private:
    const std::string objectType_;
};

}  // namespace quintarel
