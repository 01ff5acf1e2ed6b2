// An immutable image value (shared state, cheap to copy). Most images are descriptors that views record
// and tests and the screen dump read (an asset by name, a system symbol, a design-system icon, a remote
// URL); decoded images also carry a bitmap. Options (rendering mode, tint, resizing) make new values.
//
// Thread safety: values; any thread. An asset decodes its file once, on the first size() or pixels().
#pragma once

#include "Platform/UI/Color.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation {
class Bundle;
}

namespace platform::ui {

enum class ImageKind : uint8_t { empty, asset, systemSymbol, designSystem, remote, bitmap };
enum class RenderingMode : uint8_t { automatic, original, alwaysTemplate };
enum class ResizingMode : uint8_t { tile, stretch };
enum class ImageOrientation : uint8_t { up, down, left, right, upMirrored, downMirrored, leftMirrored, rightMirrored };

struct SymbolConfiguration {
    std::optional<double> pointSize;
    std::optional<FontWeight> weight;
    bool operator==(const SymbolConfiguration&) const = default;
};

// What was asked of the design system for an icon.
struct DesignSystemIcon {
    enum class Family : uint8_t { utility, standard };
    Family family = Family::utility;
    int number = 0;
    std::optional<Color> tint, background;
    double size = 0;
    bool operator==(const DesignSystemIcon&) const = default;
};

// Pixels, premultiplied ARGB, row by row.
struct PLATFORM_UI_EXPORT Bitmap {
    int width = 0, height = 0;
    double scale = 1;
    std::vector<uint32_t> premultipliedARGB;
    // REQUIRES: 0 <= x < width, 0 <= y < height.
    uint32_t pixel(int x, int y) const;
};

class PLATFORM_UI_EXPORT Image {
public:
    // The empty image: no bitmap, size 0 x 0. Every empty image is a copy of one value, made once.
    Image();

    // The asset `name` of `bundle`: its sharpest file of "<name>@3x", "<name>@2x" and "<name>" (each
    // ".png", else ".jpg"), at that scale, so that its size in points is the same whichever file is taken.
    // None when the bundle has no such file; the miss is then noted (Foundation/MissingResources.h).
    static std::optional<Image> named(std::string_view name, std::shared_ptr<const foundation::Bundle> bundle);
    // A platform symbol by name; never missing.
    static Image system(std::string symbolName, SymbolConfiguration configuration = {});
    static Image designSystem(DesignSystemIcon icon, std::optional<Image> drawn = {});
    // A descriptor for an image to be loaded from `urlText`.
    static Image remote(std::string urlText);
    static Image bitmap(std::shared_ptr<const Bitmap> pixels, ImageOrientation orientation = ImageOrientation::up);

    ImageKind kind() const;
    // The asset or symbol name, or the remote URL text; empty otherwise.
    const std::string& name() const;
    std::shared_ptr<const foundation::Bundle> bundle() const;
    const SymbolConfiguration& symbolConfiguration() const;
    const DesignSystemIcon* designSystemIcon() const;
    // The bitmap, decoding an asset on first use; null when there is none.
    std::shared_ptr<const Bitmap> pixels() const;
    ImageOrientation orientation() const;
    // In points, upright: the bitmap's pixel size divided by its scale, width and height swapped for the
    // orientations a quarter turn away from up; 0 x 0 without a bitmap.
    Size size() const;
    double scale() const;
    bool hasBitmap() const;

    RenderingMode renderingMode() const;
    Image withRenderingMode(RenderingMode mode) const;
    std::optional<Color> tint() const;
    Image withTint(Color tint) const;
    bool isResizable() const;
    EdgeInsets capInsets() const;
    ResizingMode resizingMode() const;
    Image resizable(EdgeInsets capInsets = {}, ResizingMode mode = ResizingMode::stretch) const;

    // Whether both are copies of one value (made by the same call; all empty images are one value).
    bool isSameObject(const Image& other) const;
    // Same source (kind, name, bundle, configuration, pixels) and same options.
    bool operator==(const Image& other) const;

private:
    struct State;
    explicit Image(std::shared_ptr<const State> state);
    // A copy of the state for a value with other options; the source stays shared.
    std::shared_ptr<State> copyState() const;

    std::shared_ptr<const State> state_;
};

}  // namespace platform::ui
