// The JavaScript timers of one worker context: the globals setTimeout, setInterval, clearTimeout and
// clearInterval.
//
// setTimeout(fn, delay, ...args) and setInterval(fn, delay, ...args) return ids 1, 2, 3, ...; a handler
// that is not a function throws a TypeError (text is never evaluated). The delay goes through ToNumber;
// NaN or a negative delay counts as 0, an interval's period is at least 1 ms, and delays are capped at
// 2^31 - 1 ms. Each timer is an asyncAfter on the context's queue (the dispatch clock), so equal due
// times fire in creation order. clearTimeout and clearInterval clear either kind; an unknown id is
// ignored. A handler's exception goes to the context's exception handler. A timer whose context or
// table is gone does nothing.
//
// Thread safety: everything, the fired blocks included, runs on the context's queue.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Script/ScriptContext.h"
#include "Platform/Script/ScriptValue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT WorkerTimers : public std::enable_shared_from_this<WorkerTimers> {
public:
    // Makes the table and installs the four globals in `context`; the globals hold the table weakly.
    // REQUIRES: on the context's queue.
    static std::shared_ptr<WorkerTimers> install(platform::script::ScriptContext& context);

    WorkerTimers(const WorkerTimers&) = delete;
    WorkerTimers& operator=(const WorkerTimers&) = delete;

private:
    struct Timer {
        platform::script::ScriptValue handler;
        std::vector<platform::script::ScriptValue> arguments;
        std::optional<platform::dispatch::Duration> period;
    };
    struct Token {};

public:
    explicit WorkerTimers(Token, std::weak_ptr<platform::script::ScriptContext> context);

private:
    platform::script::ScriptValue schedule(const std::vector<platform::script::ScriptValue>& arguments, bool repeats);
    void clear(const std::vector<platform::script::ScriptValue>& arguments);
    void arm(std::uint64_t id, platform::dispatch::Duration delay);
    void fire(std::uint64_t id);

    const std::weak_ptr<platform::script::ScriptContext> context_;
    std::map<std::uint64_t, Timer> timers_;
    std::uint64_t nextId_ = 1;
};

}  // namespace corvessa
