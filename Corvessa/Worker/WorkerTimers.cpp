/*
 * Keeps a table of pending script timers and drives it with delayed blocks on the context's queue.
 * Scheduling stores an entry under a new id and posts a block that knows only that id; when the
 * block runs, it looks the entry up and calls the handler. Clearing just removes the entry, so a
 * block already posted finds nothing and returns. As everything runs on one serial queue, the
 * table needs no lock.
 */
#include "Corvessa/Worker/WorkerTimers.h"

#include "Platform/Script/ContextQueueAssertion.h"
#include "Platform/Script/ScriptException.h"

#include <chrono>
#include <cmath>

namespace corvessa {

using platform::dispatch::Duration;
using platform::script::ScriptContext;
using platform::script::ScriptException;
using platform::script::ScriptValue;

namespace {

constexpr double kLongestDelayMilliseconds = 2147483647.0;

// The delay argument in milliseconds: ToNumber, with NaN and negative values as 0.
double delayMilliseconds(const std::vector<ScriptValue>& arguments) {
    if (arguments.size() < 2) return 0;
    double milliseconds = arguments[1].toNumber();
    if (std::isnan(milliseconds) || milliseconds < 0) return 0;
    return std::min(milliseconds, kLongestDelayMilliseconds);
}

Duration toDuration(double milliseconds) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double, std::milli>(milliseconds));
}

// Calls the context's own TypeError, so that script code catches a real error object carrying the
// message.
[[noreturn]] void throwTypeError(ScriptContext& context, const std::string& message) {
    auto error = context.globalObject().property("TypeError").call({ScriptValue::makeString(context, message)});
    throw ScriptException(message, error);
}

}  // namespace

std::shared_ptr<WorkerTimers> WorkerTimers::install(ScriptContext& context) {
    SCRIPT_ASSERT_ON_CONTEXT_QUEUE(context);
    auto timers = std::make_shared<WorkerTimers>(Token{}, context.shared_from_this());
    // The globals must not own the table, which itself holds script handlers; the returned pointer
    // is the owner.
    std::weak_ptr<WorkerTimers> weak = timers;
    auto global = context.globalObject();
    auto scheduling = [&](const char* name, bool repeats) {
        global.setProperty(name, ScriptValue::makeFunction(context, name, [weak, repeats](const auto& arguments) {
                               auto timers = weak.lock();
                               return timers ? timers->schedule(arguments, repeats) : ScriptValue();
                           }));
    };
    auto clearing = [&](const char* name) {
        global.setProperty(name, ScriptValue::makeFunction(context, name, [weak](const auto& arguments) {
                               if (auto timers = weak.lock()) timers->clear(arguments);
                               return ScriptValue();
                           }));
    };
    scheduling("setTimeout", false);
    scheduling("setInterval", true);
    clearing("clearTimeout");
    clearing("clearInterval");
    return timers;
}

WorkerTimers::WorkerTimers(Token, std::weak_ptr<ScriptContext> context) : context_(std::move(context)) {}

ScriptValue WorkerTimers::schedule(const std::vector<ScriptValue>& arguments, bool repeats) {
    auto context = context_.lock();
    if (!context) return ScriptValue();
    const char* name = repeats ? "setInterval" : "setTimeout";
    if (arguments.empty() || !arguments[0].isFunction()) {
        throwTypeError(*context, std::string(name) + " needs a function as its handler");
    }
    const double milliseconds = delayMilliseconds(arguments);
    Timer timer{arguments[0], {}, std::nullopt};
    // The first two arguments are the handler and the delay: setTimeout(f, 10, "a", "b") stores
    // "a" and "b" for the call.
    if (arguments.size() > 2) timer.arguments.assign(arguments.begin() + 2, arguments.end());
    // A period of 0 would rearm without pause, so setInterval(f, 0) gets 1 ms, while setTimeout(f,
    // 0) keeps its 0.
    if (repeats) timer.period = toDuration(std::max(milliseconds, 1.0));
    const std::uint64_t id = nextId_++;
    timers_.emplace(id, std::move(timer));
    arm(id, repeats ? *timers_.at(id).period : toDuration(milliseconds));
    return ScriptValue::makeNumber(*context, static_cast<double>(id));
}

void WorkerTimers::clear(const std::vector<ScriptValue>& arguments) {
    if (arguments.empty() || !arguments[0].isNumber()) return;
    const double id = arguments[0].toNumber();
    // 0, 2.5 and NaN stop here; NaN passes the first test but is unequal to its own floor.
    if (id < 1 || id != std::floor(id)) return;
    timers_.erase(static_cast<std::uint64_t>(id));
}

void WorkerTimers::arm(std::uint64_t id, Duration delay) {
    auto context = context_.lock();
    if (!context) return;
    std::weak_ptr<WorkerTimers> weak = shared_from_this();
    context->queue()->asyncAfter(delay, [weak, id] {
        if (auto timers = weak.lock()) timers->fire(id);
    });
}

void WorkerTimers::fire(std::uint64_t id) {
    auto context = context_.lock();
    auto found = timers_.find(id);
    if (!context || found == timers_.end()) return;
    // A copy, since the handler may clear its own timer and so destroy the table entry while it
    // runs.
    Timer timer = found->second;
    if (timer.period) {
        // Armed before the call, so an interval goes on even when its handler throws. The delay
        // counts from this firing: with a period of 100 ms, one that runs at 105 ms is followed by
        // one due at about 205 ms.
        arm(id, *timer.period);
    } else {
        timers_.erase(found);
    }
    timer.handler.call(timer.arguments);
}

}  // namespace corvessa
