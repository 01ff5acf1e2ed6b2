// The program's artwork: every image the bundles ship (and the icons the local platform server serves),
// each a small vector drawing rendered with cairo. The catalogue says where each image lives, its size in
// points and the scales it is written at ("<name>.png", "<name>@2x.png", "<name>@3x.png"); the PNG files
// are committed beside the other resources and remade by scripts/artwork.
//
// Thread safety: the catalogue is immutable; drawing is any thread's, one cairo context each.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace artwork {

struct Drawing {
    std::string folder;  // relative to the repository's root
    std::string name;    // the image's name, without scale suffix or extension
    double width = 0, height = 0;  // in points
    std::vector<int> scales;       // pixels per point of the files written
    // Paints the image on a transparent canvas of `width` x `height` user units (points).
    std::function<void(cairo_t*, double width, double height)> draw;
};

// Every drawing, in the order they are written.
const std::vector<Drawing>& catalogue();

// The file of `drawing` at `scale`, relative to the repository's root: "<folder>/<name>.png" at scale 1,
// "<folder>/<name>@<scale>x.png" at the others.
std::filesystem::path fileOf(const Drawing& drawing, int scale);

// Renders `drawing` at `scale` as PNG bytes; empty when cairo fails.
std::string renderPNG(const Drawing& drawing, int scale);

}  // namespace artwork
