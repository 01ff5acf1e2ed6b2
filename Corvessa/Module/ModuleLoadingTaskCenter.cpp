/*
 * Feeds module loads into a serial line and hands each outcome back on the line's queue.
 * performTask records a task in the table when its turn comes, runs the load, then calls the
 * completion, removes the record and releases the line. The table serves only the logged counts
 * and is guarded by a mutex.
 */
#include "Corvessa/Module/ModuleLoadingTaskCenter.h"

#include "Corvessa/Common/Logger.h"
#include "Platform/Dispatch/DispatchQueue.h"

#include <utility>

namespace corvessa {

namespace {

void logTaskCount(const std::string& message) {
    Logger::info(message, Logger::Subsystem::module, Logger::Category::download);
}

}  // namespace

std::shared_ptr<ModuleLoadingTaskCenter> ModuleLoadingTaskCenter::make() {
    return std::shared_ptr<ModuleLoadingTaskCenter>(new ModuleLoadingTaskCenter());
}

ModuleLoadingTaskCenter::ModuleLoadingTaskCenter() : line_("com.quorvane.vsdk.module-loading-queue") {}

void ModuleLoadingTaskCenter::performTask(ModuleLoadingTask task) {
    std::weak_ptr<ModuleLoadingTaskCenter> center = weak_from_this();
    auto queue = line_.queue();
    auto shared = std::make_shared<ModuleLoadingTask>(std::move(task));
    line_.enqueue([center, queue, shared](AsyncSerialLine::Done done) {
        auto owner = center.lock();
        std::size_t queued = owner ? owner->addTask(*shared) : 0;
        // Dropped before the load starts, so a running load does not keep the center alive.
        owner.reset();
        logTaskCount("Queued ML Tasks: " + std::to_string(queued));
        shared->work([center, queue, shared, done](RecursiveModuleLoader::Errors errors) {
            queue->async([center, shared, done, errors = std::move(errors)]() mutable {
                if (shared->completion) shared->completion(std::move(errors));
                if (auto owner = center.lock()) owner->removeTask(*shared);
                // Has to come last: it frees the line for the next task, which must not start
                // before this completion has returned.
                done();
            });
        });
    });
}

std::size_t ModuleLoadingTaskCenter::addTask(const ModuleLoadingTask& task) {
    std::lock_guard lock(mutex_);
    tasks_.insert_or_assign(task.taskID.uuidString(), task);
    return tasks_.size();
}

void ModuleLoadingTaskCenter::removeTask(const ModuleLoadingTask& task) {
    std::size_t remaining = 0;
    {
        // The lock covers only the table, so logging happens outside it.
        std::lock_guard lock(mutex_);
        tasks_.erase(task.taskID.uuidString());
        remaining = tasks_.size();
    }
    logTaskCount("Remaining ML Tasks: " + std::to_string(remaining));
}

}  // namespace corvessa
