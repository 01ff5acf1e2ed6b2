// The drafts list's rows over one load: the queue's items with the object infos of their types, each item
// turned into its row record (the form DraftListViewModel.h gives, its error body decoded into display
// messages) when its row is first asked for, and kept. A list that builds only the rows of its window decodes
// only those rows' error bodies; an unreadable body is logged when its row is made.
//
// Thread safety: made anywhere; asked for rows on the main thread only (rows are kept without a lock).
#pragma once

#include "Dastrel/Sources/Core/DraftQueueItem.h"
#include "Nolvaren/Export.h"
#include "Ravensel/BaseComponents/ViewModels/RecordRows.h"
#include "Ravensel/Providers/DataProvider/Models/ObjectRepresentation.h"
#include "Ravensel/Providers/DataProvider/Models/RecordRepresentation.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace tessaline {
class Logger;
}

namespace nolvaren {

class NOLVAREN_EXPORT DraftRowRecords final : public ravensel::RecordRows {
public:
    // The rows of `items`, in order; unreadable error bodies are logged through `logger` when given.
    DraftRowRecords(std::vector<dastrel::DraftQueueItem> items, std::vector<ravensel::ObjectRepresentation> infos,
                    std::shared_ptr<tessaline::Logger> logger);
    DraftRowRecords(const DraftRowRecords&) = delete;
    DraftRowRecords& operator=(const DraftRowRecords&) = delete;

    std::size_t size() const override { return items_.size(); }
    const ravensel::RecordRepresentation& at(std::size_t index) const override;

    // The row record of `item` with the first of `infos` of its object type. An unreadable error body is
    // logged through `logger` (when given) and gives no messages.
    static ravensel::RecordRepresentation rowRecord(const dastrel::DraftQueueItem& item,
                                                    const std::vector<ravensel::ObjectRepresentation>& infos,
                                                    const std::shared_ptr<tessaline::Logger>& logger);

private:
    const std::vector<dastrel::DraftQueueItem> items_;
    const std::vector<ravensel::ObjectRepresentation> infos_;
    const std::shared_ptr<tessaline::Logger> logger_;
    // Parallel to items_ once the first row is asked for; null until that row's record is made.
    mutable std::vector<std::unique_ptr<const ravensel::RecordRepresentation>> made_;
};

}  // namespace nolvaren
