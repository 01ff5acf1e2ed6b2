// Components and fixtures shared by the declarative layer's tests.
#pragma once

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Component.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::declarative::testing {

// A component whose body is a function; the subclasses tell component types apart.
class FunctionComponent : public Component {
public:
    explicit FunctionComponent(std::function<Element(BuildContext&)> make) : make_(std::move(make)) {}
    Element body(BuildContext& ctx) const override { return make_(ctx); }

private:
    std::function<Element(BuildContext&)> make_;
};

struct Parent final : FunctionComponent {
    using FunctionComponent::FunctionComponent;
};
struct Child final : FunctionComponent {
    using FunctionComponent::FunctionComponent;
};

inline Element parent(std::function<Element(BuildContext&)> make) { return component<Parent>(std::move(make)); }
inline Element child(std::function<Element(BuildContext&)> make) { return component<Child>(std::move(make)); }

// Events in the order they happened.
using Log = std::shared_ptr<std::vector<std::string>>;
inline Log makeLog() { return std::make_shared<std::vector<std::string>>(); }
inline std::function<void()> logs(const Log& log, std::string entry) {
    return [log, entry = std::move(entry)] { log->push_back(entry); };
}

// A manual clock for timers and a drained main queue after each test.
class DeclarativeTest : public ::testing::Test {
protected:
    void SetUp() override { dispatch::setClock(clock); }
    void TearDown() override {
        dispatch::MainQueue::drain();
        dispatch::resetClock();
    }

    foundation::ManualClock clock;
};

}  // namespace platform::declarative::testing
