#include "TestSupport/HostRunner/ConsoleDumps.h"

#include "Corvessa/Console/ConsoleCapture.h"
#include "Corvessa/Console/Views/DebugConsoleView.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Foundation/Clock.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace testsupport {

namespace {

void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

void writeConsoleDumps(std::shared_ptr<const corvessa::DebugConsoleView> console, const std::filesystem::path& folder) {
    namespace d = platform::declarative;
    // The driver's clock only ends recorded animations; the run's timers keep the real clock.
    platform::foundation::ManualClock clock;
    d::Host host(d::component(std::move(console)));
    d::Driver driver(host, clock);
    driver.settle();
    writeText(folder / "console-root.txt", driver.dump({.modifiers = false}));
    const auto logger = corvessa::ConsoleCapture::logLogger();
    if (!logger) return;
    driver.tap(driver.findText("Logs"));
    logger->values();  // the screen's load has read the logger and posted its snapshot
    driver.settle();
    writeText(folder / "console-logs.txt", driver.dump({.modifiers = false}));
}

}  // namespace testsupport
