// One prefetch request from the call that made it to its end: its id (an upper-case UUID), page
// references, configuration and extra locale; its console task "Prefetch PageRef" (note "page ref count:
// N"); the group of image and static-resource downloads that must finish before it is done; and its end.
//
// A request ends once: `end()` answers true to the first caller only, who then calls `complete`, which
// ends the task (with the error's description as its error), reports it to the console's task log and
// then hands the final state to the state handler. Statuses for an ended request are dropped.
//
// Thread safety: the accessors and `hasEnded` may be called from any thread. `report`, `end` and
// `complete` REQUIRE the delivery queue given at construction, so the handlers run there, in order.
#pragma once

#include "Corvessa/Common/Locale.h"
#include "Corvessa/Console/ConsoleTask.h"
#include "Corvessa/Export.h"
#include "Corvessa/MHC/PageRef.h"
#include "Corvessa/Prefetch/PrefetchConfig.h"
#include "Platform/Dispatch/DispatchGroup.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Foundation/Error.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT PrefetchRequest {
public:
    // `pageRefsText`, when given, holds pageRefsJSONText(pageRefs), built by the caller.
    PrefetchRequest(std::vector<PageRef> pageRefs, PrefetchConfig config, std::optional<Locale> additionalLocale,
                    std::shared_ptr<platform::dispatch::DispatchQueue> deliveryQueue,
                    std::shared_ptr<const std::string> pageRefsText = nullptr);
    PrefetchRequest(const PrefetchRequest&) = delete;
    PrefetchRequest& operator=(const PrefetchRequest&) = delete;

    const std::string& id() const { return id_; }
    const std::vector<PageRef>& pageRefs() const { return pageRefs_; }
    // The page references' JSON text when the caller gave it; else null.
    const std::shared_ptr<const std::string>& pageRefsText() const { return pageRefsText_; }
    const PrefetchConfig& config() const { return config_; }
    const std::optional<Locale>& additionalLocale() const { return additionalLocale_; }
    const std::shared_ptr<ConsoleTask>& task() const { return task_; }
    platform::dispatch::DispatchGroup& downloads() { return downloads_; }

    // True once `end()` has answered true.
    bool hasEnded() const { return ending_.called(); }

    // Hands a state that is not final (running) or an address status to its handler, unless the request
    // has ended.
    void report(const PrefetchStatus& status);
    void report(const AddressStatus& status);

    // Marks the request ended; true for the first call only.
    bool end();
    // Closes the task and delivers the final state; `error` is empty for a run that is done.
    // REQUIRES: this caller's `end()` answered true.
    void complete(const PrefetchStatus& status, platform::foundation::ErrorPtr error);

private:
    const std::string id_;
    const std::vector<PageRef> pageRefs_;
    const std::shared_ptr<const std::string> pageRefsText_;
    const PrefetchConfig config_;
    const std::optional<Locale> additionalLocale_;
    const std::shared_ptr<platform::dispatch::DispatchQueue> deliveryQueue_;
    const std::shared_ptr<ConsoleTask> task_;
    platform::dispatch::DispatchGroup downloads_;
    // Called by every `end()`; only the first call runs it, which tells that caller it won.
    platform::dispatch::OnceCallback<void(bool&)> ending_{[](bool& first) { first = true; },
                                                          platform::dispatch::RepeatPolicy::tolerate};
};

}  // namespace corvessa
