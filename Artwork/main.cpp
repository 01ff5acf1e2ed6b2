// Writes every drawing of the artwork catalogue under the repository's root given as the only argument:
// scripts/artwork runs it and the PNG files are committed.
#include "Artwork/Artwork.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: artwork-generator REPOSITORY_ROOT\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    int written = 0;
    for (const auto& drawing : artwork::catalogue()) {
        for (int scale : drawing.scales) {
            const auto png = artwork::renderPNG(drawing, scale);
            const auto file = root / artwork::fileOf(drawing, scale);
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            if (png.empty() || !(out << png) || !out.flush()) {
                std::cerr << "artwork: could not write " << file.string() << "\n";
                return 1;
            }
            ++written;
        }
    }
    std::cout << "artwork: wrote " << written << " files\n";
    return 0;
}
