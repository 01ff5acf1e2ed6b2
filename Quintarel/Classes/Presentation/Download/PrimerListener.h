// What the primer tells the offline screens' view models: the progress (the primer's one progress
// object, whose entries changed), the primed records (the primer's one PrimedRecords) and the last sync
// time as a sentence ("" when there is none).
//
// Thread safety: the primer calls every operation on its own serial queue, never on the main thread; an
// implementation that updates screens moves that work to the main thread itself.
#pragma once

#include "Quintarel/Classes/Presentation/Download/PrimedRecords.h"
#include "Quintarel/Classes/Presentation/Download/PrimingProgressStatus.h"
#include "Quintarel/Export.h"

#include <memory>
#include <string>

namespace quintarel {

class QUINTAREL_EXPORT PrimerListener {
public:
    virtual ~PrimerListener() = default;

    virtual void statusUpdated(const std::shared_ptr<PrimingProgressStatus>& status) = 0;
    virtual void primedRecordsUpdated(const std::shared_ptr<PrimedRecords>& primedRecords) = 0;
    virtual void lastUpdatedAt(const std::string& formattedLastSyncTime) = 0;
};

}  // namespace quintarel
