// The DraftQueueable over a worker's draft-queue bridge object (the environment's "cumulexDraftQueue"):
// calls its "callProxyMethod"(methodName, serializedArgsArray, resolve, reject) on the worker
// context's queue.
//
// Each call is answered exactly once: onResult with the text of what script resolved with; onError
// with a rejection text (a string as is, else its "error" property as text), with the exception's text
// when "callProxyMethod" throws, with "unable to invoke callProxyMethod" when there is no object or no
// such function, and with "The draft queue dropped the call without an answer" when script released
// both functions unanswered or the worker context went away. Later answers are dropped.
//
// Thread safety: every operation may be called from any thread; the answers run on the worker
// context's queue (or the caller's thread for the answers made natively).
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/DraftQueueable.h"
#include "Platform/Script/ScriptValue.h"

#include <mutex>
#include <optional>

namespace dastrel {

class DASTREL_EXPORT DraftQueueProxy : public DraftQueueable {
public:
    explicit DraftQueueProxy(std::optional<platform::script::ScriptValue> cumulexDraftQueue = std::nullopt);
    DraftQueueProxy(const DraftQueueProxy&) = delete;
    DraftQueueProxy& operator=(const DraftQueueProxy&) = delete;

    std::optional<platform::script::ScriptValue> cumulexDraftQueue() const;
    // Affects only calls that start afterwards.
    void setCumulexDraftQueue(std::optional<platform::script::ScriptValue> cumulexDraftQueue);

    void callProxyMethod(const std::string& methodName, const std::string& serializedArgsArray, TextHandler onResult,
                         TextHandler onError) override;

private:
    mutable std::mutex mutex_;
    std::optional<platform::script::ScriptValue> cumulexDraftQueue_;
};

}  // namespace dastrel
