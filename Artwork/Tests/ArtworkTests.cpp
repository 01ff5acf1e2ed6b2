/*
 * Compares the committed image files with a fresh render: each drawing is read at each of its
 * scales from under the source root, its header size checked, then all its bytes.
 */
#include "Artwork/Artwork.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace artwork {
namespace {

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The width and height a PNG's header declares; 0 x 0 for other bytes.
std::pair<std::uint32_t, std::uint32_t> pixelSize(const std::string& png) {
    // Byte 24 is the first past the height: signature in 0-7, chunk length and type in 8-15, width
    // in 16-19, height in 20-23. A file that could not be read arrives as an empty string and
    // gives 0 x 0.
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    const auto word = [&](size_t at) {
        // Big-endian; going through uint8_t keeps a byte of 0x80 or more from being sign-extended
        // where char is signed.
        return std::uint32_t(std::uint8_t(png[at])) << 24 | std::uint32_t(std::uint8_t(png[at + 1])) << 16 |
               std::uint32_t(std::uint8_t(png[at + 2])) << 8 | std::uint32_t(std::uint8_t(png[at + 3]));
    };
    return {word(16), word(20)};
}

TEST(ArtworkTest, EveryDrawingIsCommittedAtEachScaleAsTheGeneratorMakesIt) {
    const std::filesystem::path root = ARTWORK_SOURCE_ROOT;
    std::set<std::filesystem::path> files;
    for (const auto& drawing : catalogue()) {
        for (int scale : drawing.scales) {
            const auto file = fileOf(drawing, scale);
            SCOPED_TRACE(file.string());
            EXPECT_TRUE(files.insert(file).second) << "written twice";
            const auto committed = readFile(root / file);
            const auto expectedSize = std::pair{std::uint32_t(drawing.width * scale), std::uint32_t(drawing.height * scale)};
            EXPECT_EQ(pixelSize(committed), expectedSize);
            // A drawing changed without running scripts/artwork leaves a stale file.
            EXPECT_TRUE(committed == renderPNG(drawing, scale)) << "stale: run scripts/artwork";
        }
    }
}

}  // namespace
}  // namespace artwork
