/*
 * Carries a prefetch request from its running reports to its single final one, all on the delivery
 * queue. Reports pass through until one caller wins end; that caller then calls complete, which
 * closes the console task and delivers the last state.
 */
#include "Corvessa/Prefetch/PrefetchRequest.h"

#include "Corvessa/Console/ConsoleCapture.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Foundation/UUID.h"

#include <utility>

namespace corvessa {

PrefetchRequest::PrefetchRequest(std::vector<PageRef> pageRefs, PrefetchConfig config,
                                 std::optional<Locale> additionalLocale,
                                 std::shared_ptr<platform::dispatch::DispatchQueue> deliveryQueue,
                                 std::shared_ptr<const std::string> pageRefsText)
    : id_(platform::foundation::UUID::random().uuidString()),
      pageRefs_(std::move(pageRefs)),
      pageRefsText_(std::move(pageRefsText)),
      config_(std::move(config)),
      additionalLocale_(std::move(additionalLocale)),
      deliveryQueue_(std::move(deliveryQueue)),
      task_(ConsoleTask::make(ConsoleTask::Name::prefetchPageRef)) {
    // Reads pageRefs_, as the pageRefs parameter has already been moved from.
    task_->setNote("page ref count: " + std::to_string(pageRefs_.size()));
}

void PrefetchRequest::report(const PrefetchStatus& status) {
    DISPATCH_ASSERT_ON_QUEUE(*deliveryQueue_);
    // Calling an empty std::function throws, so an unset handler is skipped.
    if (!hasEnded() && config_.onStateChanged) config_.onStateChanged(status);
}

void PrefetchRequest::report(const AddressStatus& status) {
    DISPATCH_ASSERT_ON_QUEUE(*deliveryQueue_);
    if (!hasEnded() && config_.onAddressProcessed) config_.onAddressProcessed(status);
}

bool PrefetchRequest::end() {
    DISPATCH_ASSERT_ON_QUEUE(*deliveryQueue_);
    bool first = false;
    ending_(first);
    return first;
}

void PrefetchRequest::complete(const PrefetchStatus& status, platform::foundation::ErrorPtr error) {
    DISPATCH_ASSERT_ON_QUEUE(*deliveryQueue_);
    // Set before the task ends, so that it closes with its error already recorded.
    if (error) task_->setError(error->description());
    task_->end();
    ConsoleCapture::task(task_, Logger::Subsystem::worker);
    // Calls the handler directly: hasEnded is already true here, so report would drop this final
    // state.
    if (config_.onStateChanged) config_.onStateChanged(status);
}

}  // namespace corvessa
