/*
 * Carries the logger's tasks to the screen in two hops: the logger's queue hands over a snapshot,
 * then a block on the main queue publishes it. The erase counter is read and changed on the main
 * thread alone, so it needs no lock.
 */
#include "Corvessa/Console/ConsoleTasksViewModel.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"

#include <utility>

namespace corvessa {

ConsoleTasksViewModel::ConsoleTasksViewModel(std::shared_ptr<DebugConsoleLogger<ConsoleTask>> logger)
    : logger_(std::move(logger)) {}

void ConsoleTasksViewModel::load() {
    DISPATCH_ASSERT_MAIN_THREAD();
    logger_->values(
        [weak = weak_from_this(), generation = eraseGeneration_](std::vector<std::shared_ptr<ConsoleTask>> snapshot) {
            platform::dispatch::DispatchQueue::main()->async([weak, generation, snapshot = std::move(snapshot)] {
                auto self = weak.lock();
                // A load started at generation 0 and overtaken by an erase finds 1 here and drops
                // its snapshot.
                if (self && self->eraseGeneration_ == generation) self->tasks.set(snapshot);
            });
        });
}

void ConsoleTasksViewModel::eraseAll() {
    DISPATCH_ASSERT_MAIN_THREAD();
    ++eraseGeneration_;
    tasks.set({});
    logger_->eraseAll();
}

}  // namespace corvessa
