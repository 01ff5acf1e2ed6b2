/*
 * Builds image values as handles on a State that is not changed once an Image holds it. The
 * factories fill a fresh State and wrap it; the option methods change a copy from copyState() and
 * wrap that, so existing values keep their options. An asset is only located when named: its file
 * is read on the first pixels() call, which size(), scale() and hasBitmap() also make. Values
 * derived from an asset share its LazyBitmap and so that one decode.
 */
#include "Platform/UI/Image.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/MissingResources.h"
#include "Platform/UI/ImageCodec.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <utility>

namespace platform::ui {

struct Image::State {
    // An asset's bitmap, read from its file at most once and shared by every value made from it.
    struct LazyBitmap {
        std::filesystem::path file;
        double scale = 1;  // pixels per point of the file
        // A once_flag can be neither copied nor moved, so State holds LazyBitmap by pointer; as a
        // direct member it would make State uncopyable and break copyState().
        std::once_flag once;
        std::shared_ptr<const Bitmap> bitmap;

        std::shared_ptr<const Bitmap> get() {
            // Threads that arrive together wait for the one that decodes. A file that cannot be
            // opened yields no bytes, so `bitmap` stays null; that outcome is kept too, and the
            // file is not tried again.
            std::call_once(once, [this] {
                std::ifstream in(file, std::ios::binary);
                const foundation::Data bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
                if (auto decoded = ImageCodec::decode(bytes, scale)) {
                    bitmap = decoded->pixels();
                }
            });
            return bitmap;
        }
    };

    ImageKind kind = ImageKind::empty;
    std::string name;
    std::shared_ptr<const foundation::Bundle> bundle;
    SymbolConfiguration symbol;
    std::optional<DesignSystemIcon> designSystemIcon;
    std::shared_ptr<LazyBitmap> asset;
    std::shared_ptr<const Bitmap> pixels;
    ImageOrientation orientation = ImageOrientation::up;
    RenderingMode renderingMode = RenderingMode::automatic;
    std::optional<Color> tint;
    bool resizable = false;
    EdgeInsets capInsets;
    ResizingMode resizingMode = ResizingMode::stretch;
};

// Rows lie end to end: with width 4, pixel (1, 2) is word 2 * 4 + 1 = 9. The casts come first so
// that the product is not computed in int.
uint32_t Bitmap::pixel(int x, int y) const { return premultipliedARGB.at(size_t(y) * size_t(width) + size_t(x)); }

Image::Image() {
    // Never destroyed: images are made and dropped on any thread, also while the process exits.
    static const auto* const empty = new std::shared_ptr<const State>(std::make_shared<const State>());
    state_ = *empty;
}

Image::Image(std::shared_ptr<const State> state) : state_(std::move(state)) {}

namespace {

// The sharpest file of the asset `name` in `bundle` and its scale: "<name>@3x", "<name>@2x", then
// "<name>", each as PNG, then JPEG.
std::optional<std::pair<std::filesystem::path, double>> assetFile(std::string_view name,
                                                                   const foundation::Bundle& bundle) {
    for (const auto& [suffix, scale] : {std::pair{"@3x", 3.0}, {"@2x", 2.0}, {"", 1.0}}) {
        const std::string fileName = std::string(name) + suffix;
        for (const char* type : {"png", "jpg"}) {
            if (auto file = bundle.pathForResource(fileName, type)) return std::pair{std::move(*file), scale};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<Image> Image::named(std::string_view name, std::shared_ptr<const foundation::Bundle> bundle) {
    if (!bundle || name.empty()) {
        return std::nullopt;
    }
    auto file = assetFile(name, *bundle);
    if (!file) {
        // Only a missing file is noted, not a null bundle or an empty name. A file that exists but
        // does not decode still yields an Image, whose pixels() is null.
        foundation::noteMissingImage(*bundle, name);
        return std::nullopt;
    }
    auto state = std::make_shared<State>();
    state->kind = ImageKind::asset;
    state->name = std::string(name);
    state->bundle = std::move(bundle);
    state->asset = std::make_shared<State::LazyBitmap>();
    state->asset->file = std::move(file->first);
    state->asset->scale = file->second;
    return Image(std::move(state));
}

Image Image::system(std::string symbolName, SymbolConfiguration configuration) {
    auto state = std::make_shared<State>();
    state->kind = ImageKind::systemSymbol;
    state->name = std::move(symbolName);
    state->symbol = configuration;
    return Image(std::move(state));
}

Image Image::designSystem(DesignSystemIcon icon, std::optional<Image> drawn) {
    auto state = std::make_shared<State>();
    state->kind = ImageKind::designSystem;
    state->designSystemIcon = std::move(icon);
    if (drawn) {
        // Takes only the bitmap of `drawn`, not its orientation or tint, and decodes it right here
        // when `drawn` is an asset not yet read.
        state->pixels = drawn->pixels();
    }
    return Image(std::move(state));
}

// Starts no transfer and does not check the text; the value has no bitmap, so its size() is 0 x 0.
Image Image::remote(std::string urlText) {
    auto state = std::make_shared<State>();
    state->kind = ImageKind::remote;
    state->name = std::move(urlText);
    return Image(std::move(state));
}

Image Image::bitmap(std::shared_ptr<const Bitmap> pixels, ImageOrientation orientation) {
    auto state = std::make_shared<State>();
    state->kind = ImageKind::bitmap;
    state->pixels = std::move(pixels);
    state->orientation = orientation;
    return Image(std::move(state));
}

ImageKind Image::kind() const { return state_->kind; }
// The reference points into the shared State, so it holds only while some copy of this value is
// alive. The same goes for symbolConfiguration() and designSystemIcon().
const std::string& Image::name() const { return state_->name; }
std::shared_ptr<const foundation::Bundle> Image::bundle() const { return state_->bundle; }
const SymbolConfiguration& Image::symbolConfiguration() const { return state_->symbol; }
ImageOrientation Image::orientation() const { return state_->orientation; }
RenderingMode Image::renderingMode() const { return state_->renderingMode; }
std::optional<Color> Image::tint() const { return state_->tint; }
bool Image::isResizable() const { return state_->resizable; }
EdgeInsets Image::capInsets() const { return state_->capInsets; }
ResizingMode Image::resizingMode() const { return state_->resizingMode; }

const DesignSystemIcon* Image::designSystemIcon() const {
    return state_->designSystemIcon ? &*state_->designSystemIcon : nullptr;
}

std::shared_ptr<const Bitmap> Image::pixels() const { return state_->asset ? state_->asset->get() : state_->pixels; }

bool Image::hasBitmap() const { return pixels() != nullptr; }

double Image::scale() const {
    const auto bitmap = pixels();
    return bitmap ? bitmap->scale : 1;
}

Size Image::size() const {
    const auto bitmap = pixels();
    if (!bitmap || bitmap->scale <= 0) {
        return {};
    }
    // A 300 x 150 pixel bitmap at scale 3 is 100 x 50 points, returned as 50 x 100 when the
    // orientation is right. The scale is a double, so uneven divisions keep their fraction.
    const Size stored{bitmap->width / bitmap->scale, bitmap->height / bitmap->scale};
    switch (state_->orientation) {
        case ImageOrientation::left:
        case ImageOrientation::right:
        case ImageOrientation::leftMirrored:
        case ImageOrientation::rightMirrored: return {stored.height, stored.width};  // a quarter turn upright
        default: return stored;
    }
}

// Copies the bundle, asset and pixels pointers, not what they point to, so a derived value costs
// no second decode. The caller may change the result until it is wrapped in an Image.
std::shared_ptr<Image::State> Image::copyState() const { return std::make_shared<State>(*state_); }

Image Image::withRenderingMode(RenderingMode mode) const {
    auto state = copyState();
    state->renderingMode = mode;
    return Image(std::move(state));
}

Image Image::withTint(Color tint) const {
    auto state = copyState();
    state->tint = tint;
    return Image(std::move(state));
}

Image Image::resizable(EdgeInsets capInsets, ResizingMode mode) const {
    auto state = copyState();
    state->resizable = true;
    state->capInsets = capInsets;
    state->resizingMode = mode;
    return Image(std::move(state));
}

// Compares identity: calling withTint() twice with one colour gives two values that are equal but
// not the same object.
bool Image::isSameObject(const Image& other) const { return state_ == other.state_; }

// Never decodes: `asset` is left out, so two named() calls with one name and bundle compare equal.
// Bundles and bitmaps are compared by address, so two separate decodes of the same bytes are
// unequal.
bool Image::operator==(const Image& other) const {
    const State& a = *state_;
    const State& b = *other.state_;
    return a.kind == b.kind && a.name == b.name && a.bundle == b.bundle && a.symbol == b.symbol &&
           a.designSystemIcon == b.designSystemIcon && a.pixels == b.pixels && a.orientation == b.orientation &&
           a.renderingMode == b.renderingMode && a.tint == b.tint && a.resizable == b.resizable &&
           a.capInsets == b.capInsets && a.resizingMode == b.resizingMode;
}

}  // namespace platform::ui
