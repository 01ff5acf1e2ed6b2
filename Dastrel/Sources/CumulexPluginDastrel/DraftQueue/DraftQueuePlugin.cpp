/*
 * Passes page calls on to whichever draft queue is set at the moment of the call. The bound script
 * method and native callers share callProxyMethod, which takes the queue pointer under the mutex
 * and then calls it unlocked. The queue can therefore be set or replaced after binding without
 * binding again.
 */
#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/DraftQueuePlugin.h"

#include "Outside/Cumulex/Binder.h"

namespace dastrel {

using outside::cumulex::Callback;

std::shared_ptr<DraftQueuePlugin> DraftQueuePlugin::make(std::shared_ptr<DraftQueueable> draftQueue) {
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<DraftQueuePlugin>(new DraftQueuePlugin(std::move(draftQueue)));
}

DraftQueuePlugin::DraftQueuePlugin(std::shared_ptr<DraftQueueable> draftQueue) : draftQueue_(std::move(draftQueue)) {}

void DraftQueuePlugin::bind(outside::cumulex::Binder& binder) {
    // The bound method keeps the plugin alive through self; shared_from_this needs an owning
    // shared_ptr, which make provides.
    auto self = shared_from_this();
    binder.bind("callProxyMethod", [self](std::string methodName, std::string serializedArgsArray,
                                          Callback<std::string> onResult, Callback<std::string> onError) {
        self->callProxyMethod(
            methodName, serializedArgsArray, [onResult](const std::string& text) { onResult(text); },
            [onError](const std::string& text) { onError(text); });
    });
}

std::shared_ptr<DraftQueueable> DraftQueuePlugin::draftQueue() const {
    std::lock_guard lock(mutex_);
    return draftQueue_;
}

void DraftQueuePlugin::setDraftQueue(std::shared_ptr<DraftQueueable> draftQueue) {
    std::lock_guard lock(mutex_);
    draftQueue_ = std::move(draftQueue);
}

void DraftQueuePlugin::callProxyMethod(const std::string& methodName, const std::string& serializedArgsArray,
                                       DraftQueueable::TextHandler onResult, DraftQueueable::TextHandler onError) {
    // The local copy keeps this queue alive for the whole call even if setDraftQueue replaces it
    // meanwhile, and with the mutex released a handler may call setDraftQueue without deadlock.
    auto queue = draftQueue();
    if (!queue) {
        onError("Unable to get reference to draft queue");
        return;
    }
    queue->callProxyMethod(methodName, serializedArgsArray, std::move(onResult), std::move(onError));
}

}  // namespace dastrel
