// A real script context playing the worker, for tests of the code that calls the worker's objects:
// scripts are evaluated on the context's queue, and script can report events to the test through the
// global function "report(value)", which the test waits for with a generous bound.
#pragma once

#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Script/ScriptContext.h"
#include "Platform/Script/ScriptValue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dastrel::testing {

// Counts events from any thread and lets a test wait for a number of them.
class Events {
public:
    void add(platform::foundation::JSON value = nullptr) {
        std::lock_guard lock(mutex_);
        values_.push_back(std::move(value));
        changed_.notify_all();
    }
    bool waitFor(std::size_t count, std::chrono::seconds bound = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, bound, [&] { return values_.size() >= count; });
    }
    std::vector<platform::foundation::JSON> values() const {
        std::lock_guard lock(mutex_);
        return values_;
    }
    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return values_.size();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<platform::foundation::JSON> values_;
};

class WorkerScriptFixture : public ::testing::Test {
protected:
    WorkerScriptFixture() {
        context->queue()->sync([&] {
            context->globalObject().setProperty(
                "report",
                platform::script::ScriptValue::makeFunction(
                    *context, "report", [events = reports](const std::vector<platform::script::ScriptValue>& args) {
                        auto json = args.empty() ? std::nullopt : args[0].toJSON();
                        events->add(json.value_or(nullptr));
                        return platform::script::ScriptValue();
                    }));
        });
    }

    platform::script::ScriptValue evaluate(const std::string& script) {
        return context->queue()->sync([&] { return context->evaluate(script); });
    }

    // The global `name`'s JSON form, read on the context's queue.
    platform::foundation::JSON global(const std::string& name) {
        return context->queue()->sync(
            [&] { return context->globalObject().property(name).toJSON().value_or(nullptr); });
    }

    std::shared_ptr<platform::script::ScriptContext> context = platform::script::ScriptContext::create("test.worker");
    std::shared_ptr<Events> reports = std::make_shared<Events>();
};

// Installs a manual dispatch clock for the scope of a test.
class ManualDispatchClock {
public:
    ManualDispatchClock() { platform::dispatch::setClock(clock); }
    ~ManualDispatchClock() { platform::dispatch::resetClock(); }
    ManualDispatchClock(const ManualDispatchClock&) = delete;
    ManualDispatchClock& operator=(const ManualDispatchClock&) = delete;

    platform::foundation::ManualClock clock;
};

}  // namespace dastrel::testing
