// The quick actions the record primer benchmarks serve: four web-component quick actions ("view", "edit",
// "LogACall", "SendNote") of whichever object the path names, so the record primer builds four page
// references a record.
//
// Thread safety: call before the server takes requests.
#pragma once

#include "Platform/Foundation/JSON.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <regex>
#include <string>
#include <vector>

namespace bench {

inline const std::vector<std::string> kQuickActionNames{"view", "edit", "LogACall", "SendNote"};

inline void serveQuickActions(testsupport::PlatformServer& server) {
    server.on("GET", std::regex(R"(/services/data/v\d+\.\d+/kobjects/([^/]+)/quickActions)"),
              [](const testsupport::RecordedRequest& request) {
                  auto actions = platform::foundation::JSON::array();
                  for (const auto& action : kQuickActionNames)
                      actions.push_back({{"label", action},
                                         {"name", request.decodedMatch(1) + "." + action},
                                         {"type", "VelmoraWebComponent"}});
                  return testsupport::ServerResponse::json(actions.dump());
              });
}

}  // namespace bench
