/*
 * Lists the image files of one folder by extension and decodes a chosen one; listing does not open
 * the files, so a listed picture may still fail to decode.
 */
#include "Platform/Media/PhotoLibrary.h"

#include "Platform/Foundation/ApplicationData.h"
#include "Platform/UI/ImageCodec.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

namespace platform::media {

namespace {

bool isPictureFile(const std::filesystem::path& file) {
    static constexpr std::array<const char*, 8> kExtensions = {".png", ".jpg", ".jpeg", ".gif",
                                                               ".bmp", ".tif", ".tiff", ".webp"};
    std::string extension = file.extension().string();
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

}  // namespace

std::filesystem::path PhotoLibrary::folder() { return foundation::ApplicationData::root() / "PhotoLibrary"; }

std::vector<std::filesystem::path> PhotoLibrary::pictures() {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With an error_code, a missing folder yields the end iterator instead of an exception, so the
    // loop is skipped.
    for (const auto& entry : std::filesystem::directory_iterator(folder(), error)) {
        if (entry.is_regular_file(error) && isPictureFile(entry.path())) files.push_back(entry.path());
    }
    // Directory iteration has no specified order; the picker numbers its buttons by position in
    // this list.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    return files;
}

std::optional<ui::Image> PhotoLibrary::image(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::nullopt;
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return ui::ImageCodec::decode(bytes.str());
}

}  // namespace platform::media
