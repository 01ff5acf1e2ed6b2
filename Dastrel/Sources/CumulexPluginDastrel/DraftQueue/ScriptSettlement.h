// The one answer that a pair of script callbacks (resolve and reject) may give to a native caller.
//
// The first claim wins and later ones are refused, so a script that calls back twice, or calls both,
// still answers once. When the last holder lets go without any claim (script dropped both callbacks,
// or its context closed), `onAbandoned` runs, so the caller is answered even then.
//
// Thread safety: claim() may be called from any thread; `onAbandoned` runs where the last holder lets go.
#pragma once

#include "Dastrel/Export.h"

#include <atomic>
#include <functional>
#include <memory>

namespace dastrel {

class DASTREL_EXPORT ScriptSettlement {
public:
    static std::shared_ptr<ScriptSettlement> make(std::function<void()> onAbandoned) {
        return std::make_shared<ScriptSettlement>(std::move(onAbandoned));
    }

    explicit ScriptSettlement(std::function<void()> onAbandoned) : onAbandoned_(std::move(onAbandoned)) {}
    ScriptSettlement(const ScriptSettlement&) = delete;
    ScriptSettlement& operator=(const ScriptSettlement&) = delete;
    ~ScriptSettlement() {
        if (!claimed_.load() && onAbandoned_) onAbandoned_();
    }

    // True for the first call only.
    bool claim() { return !claimed_.exchange(true); }

private:
    std::atomic<bool> claimed_{false};
    std::function<void()> onAbandoned_;
};

}  // namespace dastrel
