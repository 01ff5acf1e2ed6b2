// The bridge plugin "DastrelDraftQueue" of the web page: its "callProxyMethod"(methodName,
// serializedArgsArray, onResult, onError) forwards page calls to the worker's draft queue through the
// current DraftQueueable. Before one is set, calls answer onError("Unable to get reference to draft
// queue").
//
// Thread safety: every operation may be called from any thread; setting the draft queue affects only
// calls that start afterwards.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/DraftQueueable.h"
#include "Outside/Cumulex/Plugin.h"

#include <memory>
#include <mutex>

namespace dastrel {

class DASTREL_EXPORT DraftQueuePlugin : public outside::cumulex::Plugin,
                                        public std::enable_shared_from_this<DraftQueuePlugin> {
public:
    static std::shared_ptr<DraftQueuePlugin> make(std::shared_ptr<DraftQueueable> draftQueue = nullptr);

    DraftQueuePlugin(const DraftQueuePlugin&) = delete;
    DraftQueuePlugin& operator=(const DraftQueuePlugin&) = delete;

    std::string pluginNamespace() const override { return "DastrelDraftQueue"; }
    void bind(outside::cumulex::Binder& binder) override;

    std::shared_ptr<DraftQueueable> draftQueue() const;
    void setDraftQueue(std::shared_ptr<DraftQueueable> draftQueue);

    void callProxyMethod(const std::string& methodName, const std::string& serializedArgsArray,
                         DraftQueueable::TextHandler onResult, DraftQueueable::TextHandler onError);

private:
    explicit DraftQueuePlugin(std::shared_ptr<DraftQueueable> draftQueue);

    mutable std::mutex mutex_;
    std::shared_ptr<DraftQueueable> draftQueue_;
};

}  // namespace dastrel
