// The model of the console's task screen: a snapshot of the task logger's top-level tasks, oldest first.
//
// Queue: the main thread. `tasks` is written there only; a load reads the logger on the logger's own
// queue and publishes on the main queue in one block. An erase empties `tasks` at once and makes every
// load started before it publish nothing, so erased tasks never come back from a stale snapshot. Held by
// std::shared_ptr (make it with std::make_shared); a load holds it weakly.
#pragma once

#include "Corvessa/Console/ConsoleTask.h"
#include "Corvessa/Console/DebugConsoleLogger.h"
#include "Corvessa/Export.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT ConsoleTasksViewModel : public platform::reactive::ObservableObject,
                                              public std::enable_shared_from_this<ConsoleTasksViewModel> {
public:
    // REQUIRES: `logger` is not null.
    explicit ConsoleTasksViewModel(std::shared_ptr<DebugConsoleLogger<ConsoleTask>> logger);

    platform::reactive::Published<std::vector<std::shared_ptr<ConsoleTask>>> tasks{*this, {}};

    // Returns at once; later, on the main queue, `tasks` becomes the logger's list unless an erase came
    // in between.
    void load();
    // Empties `tasks` at once, then the logger's list and file.
    void eraseAll();

private:
    const std::shared_ptr<DebugConsoleLogger<ConsoleTask>> logger_;
    std::uint64_t eraseGeneration_ = 0;
};

}  // namespace corvessa
