// The console screens hosted in a hosting controller that is the root of a test application's window,
// driven through the screen driver; and small readers of what a screen shows.
#pragma once

#include "Corvessa/Console/ConsoleCapture.h"
#include "Corvessa/Module/DuoCacheStore.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Declarative/ScreenDriver.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Window.h"
#include "TestSupport/Host/InMemoryKeyValueStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace corvessa::testing {

namespace d = platform::declarative;

class ConsoleScreenTest : public ::testing::Test {
protected:
    void TearDown() override { ConsoleCapture::destroyDebugConsoleLoggers(); }

    // Makes `root` the window's screen and settles.
    void show(d::Element root) {
        controller = platform::ui::make<d::HostingController>(std::move(root));
        scope.window()->setRootViewController(controller);
        screen.settle();
    }
    d::Driver ui() { return screen.declarative(*controller); }
    // Lets every load started so far arrive: the console loggers' queues answer, then the main queue runs.
    void settleLoads() {
        if (auto logger = ConsoleCapture::logLogger()) logger->values();
        if (auto logger = ConsoleCapture::taskLogger()) logger->values();
        screen.settle();
    }
    bool shows(const std::string& text) {
        return ui().dump({.modifiers = false}).find("\"" + text + "\"") != std::string::npos;
    }

    // A store pair over two in-memory stores, the first production.
    static std::shared_ptr<DuoCacheStore> storePair() {
        return std::make_shared<DuoCacheStore>(std::make_shared<InMemoryKeyValueStore>("first"),
                                               std::make_shared<InMemoryKeyValueStore>("second"));
    }

    TemporaryDataRoot root;
    platform::ui::testing::ApplicationScope scope;
    d::ScreenDriver screen{scope};
    std::shared_ptr<d::HostingController> controller;
};

// The system symbols of the images in `element`'s subtree, in reading order.
inline std::vector<std::string> symbolsIn(const d::ElementHandle& element) {
    std::vector<std::string> names;
    if (element.element().kind() == d::ElementKind::image) {
        names.push_back(element.element().spec<d::ImageSpec>().image.name());
    }
    for (const auto& child : element.children()) {
        auto below = symbolsIn(child);
        names.insert(names.end(), below.begin(), below.end());
    }
    return names;
}

// The nearest list row (a child of a list or section) at or above `element`.
inline d::ElementHandle rowOf(const d::ElementHandle& element) {
    d::ElementHandle row = element;
    while (true) {
        const auto kind = row.parent().element().kind();
        if (kind == d::ElementKind::list || kind == d::ElementKind::section) return row;
        row = row.parent();
    }
}

}  // namespace corvessa::testing
