// What the component tests share: a manual clock for the main queue's timers, a host with its driver for
// one root element, layout nodes read from JSON the way pages read them, and bundles in a temporary folder:
// the host's (main) bundle, a layout's bundle kLayoutBundleId and the framework's bundle, each with a
// "Localizable" string table.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/Tests/TemporaryFolder.h"
#include "Ravensel/Utilities/RavenselBundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace ravensel::testing {

// Gives `view` and every node below it an empty "regions" where it has none.
inline void addMissingRegions(platform::foundation::JSON& view) {
    auto& regions = view["regions"];
    if (regions.is_null()) regions = platform::foundation::JSON::object();
    if (!regions.contains("components") || !regions["components"].contains("components")) return;
    for (auto& child : regions["components"]["components"]) addMissingRegions(child);
}

// A layout node from its JSON text; "regions" may be left out, in the node and in its children.
inline kestrimo::UVMView node(std::string_view json) {
    auto value = platform::foundation::parseJSONOrThrow(json);
    addMissingRegions(value);
    return kestrimo::UVMView::fromJSON(value, {});
}

inline constexpr const char* kLayoutBundleId = "RavenselTests.Layout";

class RenderFixture : public ::testing::Test {
protected:
    // Each table is the JSON text of a "Localizable" table; each icon becomes "<icon>.png" in the framework's
    // bundle (present, not decoded).
    void useBundles(std::string_view hostTable, std::string_view layoutTable, std::string_view frameworkTable,
                    std::initializer_list<std::string_view> icons = {}) {
        const auto root = folder.path();
        write(root / "host" / "Localizable.strings.json", hostTable);
        write(root / "layout" / "Localizable.strings.json", layoutTable);
        write(root / "framework" / "Localizable.strings.json", frameworkTable);
        for (auto icon : icons) write(root / "framework" / (std::string(icon) + ".png"), "not decoded");
        platform::foundation::Bundle::setMain(root / "host");
        platform::foundation::Bundle::registerNamed(kLayoutBundleId, root / "layout");
        platform::foundation::Bundle::registerNamed(ravenselBundleId(), root / "framework");
        bundlesReplaced = true;
    }

    void SetUp() override { platform::dispatch::setClock(clock); }
    void TearDown() override {
        driver.reset();
        host.reset();
        platform::dispatch::MainQueue::drain();
        platform::dispatch::resetClock();
        if (bundlesReplaced) restoreBundles();
    }

    // The main bundle back to the executable's folder, and the framework's bundle to the one the build
    // copies beside it, for the tests that run next in this process.
    static void restoreBundles() {
        const auto executableFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        platform::foundation::Bundle::setMain(executableFolder);
        platform::foundation::Bundle::registerNamed(ravenselBundleId(), executableFolder / "Ravensel.bundle");
    }

    // Hosts `root`, renders it and settles; the driver then acts on it.
    platform::declarative::Driver& show(platform::declarative::Element root,
                                        platform::declarative::Environment environment = {}) {
        driver.reset();
        host = std::make_unique<platform::declarative::Host>(std::move(root), std::move(environment));
        driver = std::make_unique<platform::declarative::Driver>(*host, clock);
        driver->settle();
        return *driver;
    }

    // The short dump of the hosted tree (identifiers, texts, fonts, colours).
    std::string shortDump() const { return driver->dump({.modifiers = false}); }

    static void write(const std::filesystem::path& file, std::string_view text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    platform::foundation::testing::TemporaryFolder folder;
    bool bundlesReplaced = false;
    platform::foundation::ManualClock clock;
    std::unique_ptr<platform::declarative::Host> host;
    std::unique_ptr<platform::declarative::Driver> driver;
};

}  // namespace ravensel::testing
