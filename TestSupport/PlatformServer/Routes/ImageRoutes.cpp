#include "TestSupport/PlatformServer/Routes/FixtureRoutes.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace testsupport {

namespace {

std::optional<std::string> fileBytes(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::nullopt;
    std::stringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

}  // namespace

void addImageRoutes(RouteTable& table, const FixtureContext& context) {
    const auto folder = context.folder / "Images";
    auto record = context.recordImageRequest;
    // A real picture with a status that says it is none: clients must look at the status first.
    table.add("GET", std::regex(R"(/images/status/(\d{3}))"), [folder, record](const RecordedRequest& request) {
        record(request);
        return ServerResponse::text(fileBytes(folder / "photo.png").value_or(""), std::stoi(request.matches.at(1)),
                                    "image/png");
    });
    // One file name of safe characters, never starting with a dot: nothing outside the folder.
    table.add("GET", std::regex(R"(/images/([A-Za-z0-9_-][A-Za-z0-9._-]*))"),
              [folder, record](const RecordedRequest& request) {
                  record(request);
                  const auto bytes = fileBytes(folder / request.matches.at(1));
                  return bytes ? ServerResponse::text(*bytes, 200, "image/png") : ServerResponse::notFound();
              });
}

}  // namespace testsupport
