// Test helper: a controller that writes its appearance calls into a shared log, prefixed with its name,
// so tests can check the order in which controllers appear and disappear.
#pragma once

#include "Platform/UI/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui::testlog {

using Log = std::vector<std::string>;

class AppearanceLoggingController : public ViewController {
public:
    AppearanceLoggingController(std::string name, std::shared_ptr<Log> log)
        : name_(std::move(name)), log_(std::move(log)) {}

    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }

protected:
    void note(const std::string& call) { log_->push_back(name_ + " " + call); }

private:
    std::string name_;
    std::shared_ptr<Log> log_;
};

}  // namespace platform::ui::testlog
