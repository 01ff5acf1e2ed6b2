/*
 * Holds one state slot's value and reports each write to its owner.
 */
#include "Platform/Declarative/State.h"

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"


namespace platform::declarative::internal {

StateCell::StateCell(std::shared_ptr<void> value, const std::type_info& type, std::function<void()> onWrite)
    : value_(std::move(value)), type_(type), onWrite_(std::move(onWrite)) {}

void StateCell::write(std::shared_ptr<void> value) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Replaced before the callback, so an owner that reads the cell from there sees the new value.
    // Equal values are not filtered out.
    value_ = std::move(value);
    onWrite_();
}

}  // namespace platform::declarative::internal
