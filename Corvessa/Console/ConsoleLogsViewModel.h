// The model of the console's log screen: a snapshot of the console log logger's records, the list the
// screen shows (one filter of the snapshot, possibly reversed), the snapshot's record, warning and error
// counts, the copy text of the shown list, and erasing every record.
//
// Queue: the main thread. Every member is read and written there; a load reads the logger on the
// logger's own queue and publishes the snapshot on the main queue in one block. An erase empties the
// model at once and makes every load started before it publish nothing, so erased records never come
// back from a stale snapshot. Held by std::shared_ptr (make it with std::make_shared); a load holds it
// weakly.
#pragma once

#include "Corvessa/Console/ConsoleLog.h"
#include "Corvessa/Console/ConsoleLogFilter.h"
#include "Corvessa/Console/DebugConsoleLogger.h"
#include "Corvessa/Export.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT ConsoleLogsViewModel : public platform::reactive::ObservableObject,
                                             public std::enable_shared_from_this<ConsoleLogsViewModel> {
public:
    // Not loaded: empty lists and zero counts. REQUIRES: `logger` is not null.
    explicit ConsoleLogsViewModel(std::shared_ptr<DebugConsoleLogger<ConsoleLog>> logger);

    platform::reactive::Published<std::vector<ConsoleLog>> filteredLogs{*this, {}};
    platform::reactive::Published<int> logCount{*this, 0};
    platform::reactive::Published<int> warningCount{*this, 0};
    platform::reactive::Published<int> errorCount{*this, 0};

    // Takes a new snapshot: returns at once; later, on the main queue, the snapshot replaces the old one,
    // the list shows all of it in stored order and the counts describe it. Nothing is published when an
    // erase came in between.
    void loadLogs();
    // Shows the records of the snapshot that `filter` selects, in stored order (undoing a reversal).
    void filterLogs(ConsoleLogFilter filter);
    // Shows the shown list in the opposite order.
    void reverseLogs();
    // Each shown record's description followed by a line feed, in the shown order; empty for none.
    std::string filteredLogString() const;
    // Empties the snapshot, the list and the counts at once, then erases the logger's records and file.
    void eraseAllLogs();

    // The last snapshot, in the logger's stored order (oldest first).
    const std::vector<ConsoleLog>& allLogs() const { return allLogs_; }

private:
    void publish(std::vector<ConsoleLog> snapshot);

    const std::shared_ptr<DebugConsoleLogger<ConsoleLog>> logger_;
    std::vector<ConsoleLog> allLogs_;
    // Bumped by each erase; a load publishes only when it is still the value it started with.
    std::uint64_t eraseGeneration_ = 0;
};

}  // namespace corvessa
