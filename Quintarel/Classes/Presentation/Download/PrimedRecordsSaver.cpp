/*
 * Passes saves of one shared records object to the store under a lock and keeps a single flag
 * between them: each save sets it to whether the store failed to confirm the records as cached,
 * and the exit drain acts on it through saveUnsaved.
 */
#include "Quintarel/Classes/Presentation/Download/PrimedRecordsSaver.h"

#include "Quintarel/Classes/Presentation/Download/PrimedRecordsStore.h"

namespace quintarel {

std::shared_ptr<PrimedRecordsSaver> PrimedRecordsSaver::make(std::shared_ptr<PrimedRecordsStore> store,
                                                             std::shared_ptr<PrimedRecords> records) {
    return std::make_shared<PrimedRecordsSaver>(std::move(store), std::move(records));
}

PrimedRecordsSaver::PrimedRecordsSaver(std::shared_ptr<PrimedRecordsStore> store,
                                       std::shared_ptr<PrimedRecords> records)
    : store_(std::move(store)),
      records_(std::move(records)),
      drain_(platform::dispatch::drainAtProcessExit([this] { saveUnsaved(); })) {}

std::optional<PrimedRecordMap> PrimedRecordsSaver::restore() {
    std::lock_guard lock(mutex_);
    return store_->restore();
}

void PrimedRecordsSaver::save() {
    std::lock_guard lock(mutex_);
    unsaved_ = !store_->save(*records_);
}

void PrimedRecordsSaver::saveAfterChunk() {
    std::lock_guard lock(mutex_);
    unsaved_ = !store_->saveAfterChunk(*records_);
}

void PrimedRecordsSaver::forgetUnsaved() {
    std::lock_guard lock(mutex_);
    unsaved_ = false;
}

void PrimedRecordsSaver::saveUnsaved() {
    std::lock_guard lock(mutex_);
    // The flag falls only when this save succeeds, so a failed one is tried again in the next
    // round.
    if (unsaved_) unsaved_ = !store_->save(*records_);
}

}  // namespace quintarel
