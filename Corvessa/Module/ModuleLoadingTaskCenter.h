// Runs module loads strictly one after another, in the order they were handed in, so that two loads never
// write the same module store, specifier-to-URL map or root-module set at the same time.
//
// Tasks wait in a first-in-first-out line; the next task starts on the serial queue
// "com.quorvane.vsdk.module-loading-queue" when the previous one's completion has returned. No thread
// is blocked while a load runs: the queue only starts a load and later calls its completion, so loads
// may call back on any thread without deadlocking the center. Tasks handed in are run and completed even
// when the center is released meanwhile; they are then not recorded in its table.
//
// Thread safety: `performTask` may be called from any thread; every task's completion runs on the queue.
#pragma once

#include "Corvessa/Export.h"
#include "Corvessa/Module/AsyncSerialLine.h"
#include "Corvessa/Module/ModuleLoadingTask.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace corvessa {

class CORVESSA_EXPORT ModuleLoadingTaskCenter : public std::enable_shared_from_this<ModuleLoadingTaskCenter> {
public:
    static std::shared_ptr<ModuleLoadingTaskCenter> make();
    ModuleLoadingTaskCenter(const ModuleLoadingTaskCenter&) = delete;
    ModuleLoadingTaskCenter& operator=(const ModuleLoadingTaskCenter&) = delete;

    // Queues the task and returns at once. Logs "Queued ML Tasks: <n>" when it starts and "Remaining ML
    // Tasks: <n>" after its completion (info, module, download).
    void performTask(ModuleLoadingTask task);

private:
    ModuleLoadingTaskCenter();

    std::size_t addTask(const ModuleLoadingTask& task);
    void removeTask(const ModuleLoadingTask& task);

    AsyncSerialLine line_;
    std::mutex mutex_;
    std::map<std::string, ModuleLoadingTask> tasks_;
};

}  // namespace corvessa
