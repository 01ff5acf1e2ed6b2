/*
 * Keeps one mode string behind a mutex and registers the PUT route that changes it. The route's
 * handler and the caller of add share one object through a shared_ptr, so a switch made over HTTP
 * shows in the caller's next get.
 */
#include "TestSupport/PlatformServer/Routes/ModeSwitch.h"

#include "Platform/Foundation/JSON.h"

#include <regex>
#include <utility>

namespace testsupport {

std::shared_ptr<ModeSwitch> ModeSwitch::add(RouteTable& table, const std::string& feature, const std::string& name,
                                            std::set<std::string> modes) {
    std::shared_ptr<ModeSwitch> mode(new ModeSwitch());
    table.add("PUT", std::regex("/test/" + feature + R"(/mode/(\w+))"),
              [mode, name, modes = std::move(modes)](const RecordedRequest& request) {
                  const auto requested = request.decodedMatch(1);
                  // Checked before set, so a rejected name leaves the current mode in force.
                  if (!modes.count(requested))
                      return ServerResponse::json(R"({"error":"unknown )" + name + R"( mode"})", 400);
                  mode->set(requested);
                  return ServerResponse::json(R"({"mode":")" + requested + R"("})");
              });
    return mode;
}

std::string ModeSwitch::get() const {
    std::lock_guard lock(mutex_);
    // The copy is made under the lock, so a caller can compare it while another thread switches.
    return mode_;
}

void ModeSwitch::set(std::string mode) {
    std::lock_guard lock(mutex_);
    mode_ = std::move(mode);
}

}  // namespace testsupport
