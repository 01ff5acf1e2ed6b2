// A fresh script context on its own queue, and a way to run test code on that queue.
#pragma once

#include "Platform/Script/ScriptContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <utility>

namespace platform::script {

class ScriptFixture : public ::testing::Test {
protected:
    // Runs `fn` on the context's queue and returns its result.
    template <class F>
    auto onQueue(F&& fn) {
        return context->queue()->sync(std::forward<F>(fn));
    }

    // Waits for `future` with a generous bound, so that a fault fails the test instead of hanging it.
    template <class T>
    static T await(std::future<T>& future) {
        if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "timed out";
            throw std::runtime_error("timed out");
        }
        return future.get();
    }

    std::shared_ptr<ScriptContext> context = ScriptContext::create("test.script-context");
};

}  // namespace platform::script
