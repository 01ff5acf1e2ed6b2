// What the component tests share: a manual clock for the main queue's timers, a host with its driver for
// one root element, and layout nodes read from JSON the way pages read them.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

namespace ravensel::testing {

// A layout node from its JSON text; "regions" may be left out.
inline kestrimo::UVMView node(std::string_view json) {
    auto value = platform::foundation::parseJSONOrThrow(json);
    if (!value.contains("regions")) value["regions"] = platform::foundation::JSON::object();
    return kestrimo::UVMView::fromJSON(value, {});
}

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override { platform::dispatch::setClock(clock); }
    void TearDown() override {
        driver.reset();
        host.reset();
        platform::dispatch::MainQueue::drain();
        platform::dispatch::resetClock();
    }

    // Hosts `root`, renders it and settles; the driver then acts on it.
    platform::declarative::Driver& show(platform::declarative::Element root) {
        driver.reset();
        host = std::make_unique<platform::declarative::Host>(std::move(root));
        driver = std::make_unique<platform::declarative::Driver>(*host, clock);
        driver->settle();
        return *driver;
    }

    // The short dump of the hosted tree (identifiers, texts, fonts, colours).
    std::string shortDump() const { return driver->dump({.modifiers = false}); }

    platform::foundation::ManualClock clock;
    std::unique_ptr<platform::declarative::Host> host;
    std::unique_ptr<platform::declarative::Driver> driver;
};

}  // namespace ravensel::testing
