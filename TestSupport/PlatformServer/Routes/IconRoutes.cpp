/*
 * Serves single files from the Icons folder byte for byte, labelled by their extension. The file
 * is opened on each request, and a name that can't be opened gets the not-found answer.
 */
#include "TestSupport/PlatformServer/Routes/FixtureRoutes.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace testsupport {

namespace {

// Only the last extension counts and case matters: "a.png.svg" is an SVG, while "a.PNG" falls
// through to the generic binary type.
std::string contentTypeFor(const std::filesystem::path& file) {
    const auto extension = file.extension().string();
    if (extension == ".png") return "image/png";
    if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
    if (extension == ".svg") return "image/svg+xml";
    return "application/octet-stream";
}

}  // namespace

void addIconRoutes(RouteTable& table, const FixtureContext& context) {
    const auto folder = context.folder / "Icons";
    // One file name of safe characters, never starting with a dot: nothing outside the folder.
    table.add("GET", std::regex(R"(/icons/([A-Za-z0-9_-][A-Za-z0-9._-]*))"), [folder](const RecordedRequest& request) {
        const auto file = folder / request.matches.at(1);
        std::ifstream stream(file, std::ios::binary);
        if (!stream) return ServerResponse::notFound();
        std::stringstream bytes;
        bytes << stream.rdbuf();
        return ServerResponse::text(bytes.str(), 200, contentTypeFor(file));
    });
}

}  // namespace testsupport
